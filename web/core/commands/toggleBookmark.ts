import { invokeCommand } from '../invoke';
import { writerUid } from './args';
import { websiteInput } from './websiteInput';
import type { BookmarkWebsiteInput, ToggleBookmarkResult } from './websiteTypes';

export async function invokeToggleBookmark(
    website: BookmarkWebsiteInput,
    uid?: string | null,
): Promise<ToggleBookmarkResult> {
    return invokeCommand<ToggleBookmarkResult>('toggle_bookmark', {
        uid: writerUid(uid),
        website: websiteInput(website),
    });
}
