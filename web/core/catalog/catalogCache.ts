import { isRecord, readJson, writeJson } from '../storage';
import { isValidCatalog, type WebCatalog } from './types';

export const CATALOG_CACHE_KEY = 'zemlo-catalog-v1';
export const CATALOG_TTL_MS = 604_800_000;

export interface CatalogCache {
    catalog: WebCatalog;
    fetchedAt: number;
}

export function readCatalogCache(): CatalogCache | null {
    const value = readJson(CATALOG_CACHE_KEY);
    if (!isRecord(value) || !isValidCatalog(value.catalog)) return null;
    if (typeof value.fetchedAt !== 'number' || !Number.isFinite(value.fetchedAt)) return null;
    return { catalog: value.catalog, fetchedAt: value.fetchedAt };
}

export function writeCatalogCache(catalog: WebCatalog, fetchedAt: number): void {
    writeJson(CATALOG_CACHE_KEY, { catalog, fetchedAt });
}

export function isFresh(cache: CatalogCache, now = Date.now()): boolean {
    return now - cache.fetchedAt < CATALOG_TTL_MS;
}
