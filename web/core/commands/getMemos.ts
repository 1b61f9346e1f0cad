import { invokeCommand } from '../invoke';
import { readerUid } from './args';
import type { MemoKind, MemoPage } from './types';

export async function invokeGetMemos(
    uid?: string | null,
    offset = 0,
    kind?: MemoKind | null,
): Promise<MemoPage> {
    const reader = readerUid(uid);
    if (reader === null) return { items: [], hasMore: false };
    const from = Number.isFinite(offset) ? Math.max(0, Math.floor(offset)) : 0;
    return invokeCommand<MemoPage>('get_memos', { uid: reader, offset: from, kind: kind ?? null });
}
