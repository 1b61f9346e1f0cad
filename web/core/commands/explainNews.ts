import { invokeCommand } from '../invoke';

export interface ExplainNewsInput {
    id: string;
    uid?: string | null;
    goals?: unknown[] | null;
    occupations?: string[] | null;
}

/** Resolves with the explanation as the native side sends it; the caller checks its shape. */
export async function invokeExplainNews(input: ExplainNewsInput): Promise<unknown> {
    const id = input.id.trim();
    if (id === '') throw new Error('资讯 id 不能为空');
    return invokeCommand('explain_news', {
        id,
        uid: input.uid ?? null,
        goals: input.goals ?? null,
        occupations: input.occupations ?? null,
    });
}
