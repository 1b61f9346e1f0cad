import { TimedWorker } from '../kit/timedWorker';
import { fail, type ToolResult } from '../kit/types';
import type { WorkerPort } from '../kit/workerClient';
import { REGEX_TIMEOUT_TEXT } from './regexMatch';
import type { RegexRequest } from './regexWorker';

export const REGEX_TIME_LIMIT_MS = 1_000;

export type RegexResult = ToolResult<{ matches: string[] }>;

/** What the runner needs of a worker; tests hand in a fake. */
export type WorkerLike = WorkerPort;

export type WorkerFactory = () => WorkerLike;

const makeWorker: WorkerFactory = () =>
    new Worker(new URL('./regexWorker.ts', import.meta.url), { type: 'module' }) as unknown as WorkerPort;

/**
 * Evaluates patterns in a worker, one at a time, each within the time limit. A new request
 * supersedes one still running (whose promise resolves to null), so typing never waits for a
 * slow pattern.
 */
export class RegexRunner {
    private readonly worker: TimedWorker<Omit<RegexRequest, 'id'>, { result: RegexResult }>;

    constructor(factory: WorkerFactory = makeWorker) {
        this.worker = new TimedWorker(factory, REGEX_TIME_LIMIT_MS);
    }

    async run(pattern: string, flags: string, text: string): Promise<RegexResult | null> {
        const outcome = await this.worker.run({ pattern, flags, text });
        switch (outcome.status) {
            case 'done':
                return outcome.answer.result;
            case 'timeout':
                return fail(REGEX_TIMEOUT_TEXT);
            case 'failed':
                return fail('正则写错了');
            default:
                return null;
        }
    }

    dispose(): void {
        this.worker.dispose();
    }
}
