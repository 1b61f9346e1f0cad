import type { WorkerPort } from './workerClient';

/**
 * How a run ended: with the worker's reply, past the time limit, with a worker that failed or
 * could not start, or dropped because a newer run took over or the tool closed.
 */
export type TimedOutcome<Answer> =
    | { status: 'done'; answer: Answer }
    | { status: 'timeout' }
    | { status: 'failed' }
    | { status: 'dropped' };

interface Running<Answer> {
    id: number;
    resolve(outcome: TimedOutcome<Answer>): void;
    timer: ReturnType<typeof setTimeout>;
}

/**
 * One request at a time in a worker, each within a time limit. A new request supersedes one still
 * running, and a run past the limit is given up: either way the busy worker is ended rather than
 * waited for, and the next request starts a fresh one. The request is posted with an `id`, and
 * the worker replies with the same `id` beside its answer. After `dispose` every run is dropped
 * and no worker starts again.
 */
export class TimedWorker<Request extends object, Answer extends object> {
    private worker: WorkerPort | null = null;
    private running: Running<Answer> | null = null;
    private nextId = 1;
    private disposed = false;

    constructor(
        private readonly start: () => WorkerPort,
        private readonly limitMs: number,
    ) {}

    run(request: Request, transfer: Transferable[] = []): Promise<TimedOutcome<Answer>> {
        if (this.running) this.stop({ status: 'dropped' });
        if (this.disposed) return Promise.resolve({ status: 'dropped' });
        let worker: WorkerPort;
        try {
            worker = this.ensure();
        } catch {
            return Promise.resolve({ status: 'failed' });
        }
        const id = this.nextId++;
        return new Promise((resolve) => {
            const timer = setTimeout(() => this.stop({ status: 'timeout' }), this.limitMs);
            this.running = { id, resolve, timer };
            worker.postMessage({ ...request, id }, transfer);
        });
    }

    dispose(): void {
        this.disposed = true;
        this.stop({ status: 'dropped' });
    }

    private ensure(): WorkerPort {
        if (this.worker) return this.worker;
        const worker = this.start();
        worker.onmessage = (event: MessageEvent<Answer & { id: number }>) => {
            const running = this.running;
            if (!running || event.data.id !== running.id) return;
            clearTimeout(running.timer);
            this.running = null;
            running.resolve({ status: 'done', answer: event.data });
        };
        worker.onerror = () => this.stop({ status: 'failed' });
        this.worker = worker;
        return worker;
    }

    // Ends the running request with `outcome`, and the worker with it.
    private stop(outcome: TimedOutcome<Answer>): void {
        const running = this.running;
        this.running = null;
        this.worker?.terminate();
        this.worker = null;
        if (running) {
            clearTimeout(running.timer);
            running.resolve(outcome);
        }
    }
}
