import { TimedWorker } from '../kit/timedWorker';
import { fail, ok, type ToolResult } from '../kit/types';
import type { WorkerPort } from '../kit/workerClient';
import type { DiffRequest } from './diffWorker';
import type { DiffLine } from './textDiff';

/** Characters per text; the time limit ends any comparison that still takes too long. */
export const DIFF_TEXT_LIMIT = 200_000;
export const DIFF_TIME_LIMIT_MS = 10_000;
export const DIFF_TOO_LONG = `单段最长 ${DIFF_TEXT_LIMIT.toLocaleString()} 字符，请分段对比`;
export const DIFF_TIMEOUT = '对比超时：文本过大或差异过多，请分段对比';
export const DIFF_FAILED = '对比失败';

/** The diff in blocks of lines (`diffBlocks`). */
export type DiffResult = ToolResult<{ blocks: DiffLine[][] }>;

const startWorker = (): WorkerPort =>
    new Worker(new URL('./diffWorker.ts', import.meta.url), { type: 'module' }) as unknown as WorkerPort;

/** Line diffs in a worker, one at a time; a newer comparison supersedes one still running (null). */
export class DiffRunner {
    private readonly worker: TimedWorker<Omit<DiffRequest, 'id'>, { blocks: DiffLine[][] }>;

    constructor(start: () => WorkerPort = startWorker) {
        this.worker = new TimedWorker(start, DIFF_TIME_LIMIT_MS);
    }

    async compare(original: string, changed: string): Promise<DiffResult | null> {
        if (original.length > DIFF_TEXT_LIMIT || changed.length > DIFF_TEXT_LIMIT) return fail(DIFF_TOO_LONG);
        const outcome = await this.worker.run({ original, changed });
        switch (outcome.status) {
            case 'done':
                return ok({ blocks: outcome.answer.blocks });
            case 'timeout':
                return fail(DIFF_TIMEOUT);
            case 'failed':
                return fail(DIFF_FAILED);
            default:
                return null;
        }
    }

    dispose(): void {
        this.worker.dispose();
    }
}
