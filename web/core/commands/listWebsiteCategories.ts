import { invokeCommand } from '../invoke';
import type { WebsiteCategoryItem } from './types';

/** The approved categories of the cloud database; the command answers them as `{ items }`. */
export async function invokeListWebsiteCategories(): Promise<WebsiteCategoryItem[]> {
    const answer = await invokeCommand<{ items?: unknown } | null>('list_website_categories');
    const items = answer?.items;
    return Array.isArray(items) ? (items as WebsiteCategoryItem[]) : [];
}
