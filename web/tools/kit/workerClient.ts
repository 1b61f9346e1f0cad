/** What the client needs of a worker; tests hand in a fake. */
export interface WorkerPort {
    onmessage: ((event: MessageEvent) => void) | null;
    onerror: ((event: ErrorEvent) => void) | null;
    postMessage(message: unknown, transfer?: Transferable[]): void;
    terminate(): void;
}

interface Reply {
    id: number;
}

/**
 * Id-keyed requests to one worker: each request resolves with the worker's reply of the same id.
 * A worker that fails to start or dies rejects every pending request with `failure`, and the
 * next request starts a fresh worker. After `dispose` (its tool closed) every request is refused
 * and no worker starts again.
 */
export class WorkerClient<Request extends object, Answer extends object> {
    private worker: WorkerPort | null = null;
    private pending = new Map<number, { resolve(answer: Answer): void; reject(reason: string): void }>();
    private nextId = 1;
    private disposed = false;

    constructor(
        private readonly start: () => WorkerPort,
        private readonly failure: string,
    ) {}

    request(message: Request, transfer: Transferable[] = []): Promise<Answer> {
        if (this.disposed) return Promise.reject(this.failure);
        let worker: WorkerPort;
        try {
            worker = this.ensure();
        } catch {
            return Promise.reject(this.failure);
        }
        const id = this.nextId++;
        return new Promise<Answer>((resolve, reject) => {
            this.pending.set(id, { resolve, reject });
            worker.postMessage({ ...message, id }, transfer);
        });
    }

    dispose(): void {
        this.disposed = true;
        this.fail();
    }

    private ensure(): WorkerPort {
        if (this.worker) return this.worker;
        const worker = this.start();
        worker.onmessage = (event: MessageEvent<Reply & Answer>) => {
            const waiting = this.pending.get(event.data.id);
            if (!waiting) return;
            this.pending.delete(event.data.id);
            waiting.resolve(event.data);
        };
        worker.onerror = () => this.fail();
        this.worker = worker;
        return worker;
    }

    private fail(): void {
        this.worker?.terminate();
        this.worker = null;
        const waiting = [...this.pending.values()];
        this.pending.clear();
        for (const { reject } of waiting) reject(this.failure);
    }
}
