import { invokeCommand } from '../invoke';
import { readerUid } from './args';
import type { BookmarksResult } from './types';

export async function invokeGetBookmarks(uid?: string | null): Promise<BookmarksResult> {
    const reader = readerUid(uid);
    if (reader === null) return { items: [] };
    return invokeCommand<BookmarksResult>('get_bookmarks', { uid: reader });
}
