import { hasCatalogIndex, searchCatalogIndex } from '../catalog/catalogSearch';
import { invokeCommand } from '../invoke';
import { currentUserId } from '../session';
import type { SearchWebsitesResult } from './websiteTypes';

/** Answers from the loaded catalogue when there is one, else asks the cloud. */
export async function invokeSearchWebsites(
    query: string,
    uid?: string | null,
): Promise<SearchWebsitesResult> {
    if (hasCatalogIndex()) return searchCatalogIndex(query);
    const sentUid = uid === undefined ? (currentUserId() ?? '') : (uid ?? '');
    return invokeCommand<SearchWebsitesResult>('search_websites', { query, uid: sentUid });
}
