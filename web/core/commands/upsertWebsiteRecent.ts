import { invokeCommand } from '../invoke';
import { currentUserId } from '../session';
import { websiteInput } from './websiteInput';
import type { BookmarkWebsiteInput } from './websiteTypes';

/** Records an opened site for the signed-in user, without waiting; failures are only logged. */
export function invokeUpsertWebsiteRecent(website: BookmarkWebsiteInput): void {
    const uid = currentUserId();
    const url = (website.url ?? '').trim();
    if (uid === null || url === '') return;
    const name = (website.name ?? '').trim() === '' ? url : website.name;
    invokeCommand('upsert_website_recent', {
        uid,
        website: websiteInput({ ...website, url, name }),
    }).catch((error: unknown) => {
        console.warn('[upsertWebsiteRecent]', error);
    });
}
