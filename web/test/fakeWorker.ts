/**
 * A module worker stand-in for tests with fake timers: it answers each message, by its id, with
 * `answer(message)` after `delay(message)` ms (never when that is Infinity), unless it was ended
 * first. `made` lists every worker started.
 */
export class FakeWorker<Message extends { id: number }> {
    onmessage: ((event: MessageEvent) => void) | null = null;
    onerror: ((event: ErrorEvent) => void) | null = null;
    terminated = false;

    constructor(
        private readonly answer: (message: Message) => object,
        private readonly delay: (message: Message) => number,
    ) {}

    postMessage(message: Message): void {
        const delay = this.delay(message);
        if (!Number.isFinite(delay)) return;
        setTimeout(() => {
            if (!this.terminated) this.onmessage?.({ data: { id: message.id, ...this.answer(message) } } as MessageEvent);
        }, delay);
    }

    terminate(): void {
        this.terminated = true;
    }
}

export function fakeWorkers<Message extends { id: number }>(
    answer: (message: Message) => object,
    delay: number | ((message: Message) => number),
): { start: () => FakeWorker<Message>; made: FakeWorker<Message>[] } {
    const made: FakeWorker<Message>[] = [];
    const delayOf = typeof delay === 'number' ? () => delay : delay;
    return {
        made,
        start: () => {
            const worker = new FakeWorker(answer, delayOf);
            made.push(worker);
            return worker;
        },
    };
}
