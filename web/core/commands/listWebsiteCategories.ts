import { invokeCommand } from '../invoke';
import type { WebsiteCategoryItem } from './types';

export function invokeListWebsiteCategories(): Promise<WebsiteCategoryItem[]> {
    return invokeCommand<WebsiteCategoryItem[]>('list_website_categories');
}
