import { invokeCommand } from '../invoke';

/** Resolves with the answer's `item` (undefined when the answer carries none). */
export async function invokeGetNewsDetail<T = Record<string, unknown>>(
    id: string,
    options: { editionDate?: string | null; edition?: string | null } = {},
): Promise<T | undefined> {
    const trimmed = id.trim();
    if (trimmed === '') throw new Error('资讯 id 不能为空');
    const args: Record<string, unknown> = { id: trimmed };
    const editionDate = options.editionDate?.trim();
    if (editionDate) args.editionDate = editionDate;
    if (options.edition) args.edition = options.edition;
    const answer = await invokeCommand<{ item?: T } | null>('get_news_detail', args);
    return answer !== null && typeof answer === 'object' ? answer.item : undefined;
}
