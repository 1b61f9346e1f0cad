import { fail, type ToolResult } from '../kit/types';
import { REGEX_TIMEOUT_TEXT } from './regexMatch';
import type { RegexRequest } from './regexWorker';

export const REGEX_TIME_LIMIT_MS = 1_000;

export type RegexResult = ToolResult<{ matches: string[] }>;

/** What the runner needs of a worker; tests hand in a fake. */
export interface WorkerLike {
    onmessage: ((event: MessageEvent) => void) | null;
    onerror: ((event: ErrorEvent) => void) | null;
    postMessage(message: RegexRequest): void;
    terminate(): void;
}

export type WorkerFactory = () => WorkerLike;

const makeWorker: WorkerFactory = () =>
    new Worker(new URL('./regexWorker.ts', import.meta.url), { type: 'module' });

interface Pending {
    id: number;
    resolve(result: RegexResult | null): void;
    timer: ReturnType<typeof setTimeout>;
}

/**
 * Evaluates patterns in a worker, one at a time, each within the time limit. A new request
 * supersedes one still running (whose promise resolves to null): the busy worker is ended
 * rather than queued behind, so typing never waits for a slow pattern.
 */
export class RegexRunner {
    private worker: WorkerLike | null = null;
    private pending: Pending | null = null;
    private nextId = 1;

    constructor(private readonly factory: WorkerFactory = makeWorker) {}

    run(pattern: string, flags: string, text: string): Promise<RegexResult | null> {
        if (this.pending) this.stop(null);
        let worker: WorkerLike;
        try {
            worker = this.ensureWorker();
        } catch {
            return Promise.resolve(fail('正则写错了'));
        }
        const id = this.nextId++;
        return new Promise((resolve) => {
            const timer = setTimeout(() => this.stop(fail(REGEX_TIMEOUT_TEXT)), REGEX_TIME_LIMIT_MS);
            this.pending = { id, resolve, timer };
            worker.postMessage({ id, pattern, flags, text });
        });
    }

    dispose(): void {
        if (this.pending) this.stop(null);
        this.worker?.terminate();
        this.worker = null;
    }

    private ensureWorker(): WorkerLike {
        if (this.worker) return this.worker;
        const worker = this.factory();
        worker.onmessage = (event: MessageEvent<{ id: number; result: RegexResult }>) => {
            const pending = this.pending;
            if (!pending || event.data.id !== pending.id) return;
            clearTimeout(pending.timer);
            this.pending = null;
            pending.resolve(event.data.result);
        };
        worker.onerror = () => this.stop(fail('正则写错了'));
        this.worker = worker;
        return worker;
    }

    // Ends the running evaluation with `result` and the worker with it.
    private stop(result: RegexResult | null): void {
        const pending = this.pending;
        this.pending = null;
        this.worker?.terminate();
        this.worker = null;
        if (pending) {
            clearTimeout(pending.timer);
            pending.resolve(result);
        }
    }
}
