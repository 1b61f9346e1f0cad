import type { WebsiteCategoryItem } from '../commands/types';
import { isRecord, readJson, writeJson } from '../storage';

export const CATEGORY_CACHE_KEY = 'zemlo.website_categories.v7';

export type CategoryCacheSource = 'catalog' | 'cloud';

export interface CategoryCache {
    savedAt: number;
    /** As stored: normalise before use. */
    items: unknown[];
    source: unknown;
}

export function readCategoryCache(): CategoryCache | null {
    const value = readJson(CATEGORY_CACHE_KEY);
    if (!isRecord(value) || !Array.isArray(value.items) || value.items.length === 0) return null;
    const savedAt = typeof value.savedAt === 'number' ? value.savedAt : 0;
    return { savedAt, items: value.items, source: value.source };
}

export function writeCategoryCache(
    items: WebsiteCategoryItem[],
    source: CategoryCacheSource,
    savedAt = Date.now(),
): void {
    writeJson(CATEGORY_CACHE_KEY, { savedAt, items, source });
}
