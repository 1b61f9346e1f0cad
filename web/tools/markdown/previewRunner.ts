import { TimedWorker } from '../kit/timedWorker';
import type { WorkerPort } from '../kit/workerClient';
import { previewGroups } from './markdownTree';
import type { MarkdownRequest } from './markdownWorker';

/** Longer documents are not parsed at all; a parse past the time limit is given up. */
export const PREVIEW_TEXT_LIMIT = 1_000_000;
export const PREVIEW_TIME_LIMIT_MS = 15_000;
/** Where no worker runs, documents up to this length are parsed on the page. */
export const PREVIEW_PAGE_LIMIT = 20_000;
export const PREVIEW_TOO_LONG = '文档超过 100 万字符，已暂停预览，请分段预览';
export const PREVIEW_TOO_SLOW = '文档过大，预览超时，请分段预览';

/** The drawn document (`previewGroups`), or why it is not drawn. */
export type Preview = { groups: string[] } | { notice: string };

const startWorker = (): WorkerPort =>
    new Worker(new URL('./markdownWorker.ts', import.meta.url), { type: 'module' }) as unknown as WorkerPort;

/** The preview of a text, parsed in a worker; a newer text supersedes one still parsing (null). */
export class PreviewRunner {
    private readonly worker: TimedWorker<Omit<MarkdownRequest, 'id'>, { groups: string[] }>;

    constructor(start: () => WorkerPort = startWorker) {
        this.worker = new TimedWorker(start, PREVIEW_TIME_LIMIT_MS);
    }

    async preview(markdown: string): Promise<Preview | null> {
        if (markdown.length > PREVIEW_TEXT_LIMIT) return { notice: PREVIEW_TOO_LONG };
        const outcome = await this.worker.run({ markdown });
        switch (outcome.status) {
            case 'done':
                return { groups: outcome.answer.groups };
            case 'failed':
                return markdown.length <= PREVIEW_PAGE_LIMIT ? { groups: previewGroups(markdown) } : { notice: PREVIEW_TOO_SLOW };
            case 'timeout':
                return { notice: PREVIEW_TOO_SLOW };
            default:
                return null;
        }
    }

    dispose(): void {
        this.worker.dispose();
    }
}
