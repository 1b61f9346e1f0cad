import { catalogUrl } from '../config';
import { isFresh, readCatalogCache, writeCatalogCache } from './catalogCache';
import { isValidCatalog, type WebCatalog } from './types';

export type CatalogLoadSource = 'cache' | 'network';

export interface LoadedCatalog {
    catalog: WebCatalog;
    source: CatalogLoadSource;
}

export interface CatalogInfo {
    version: string | null;
    updatedAt: string | null;
    fetchedAt: number | null;
    source: CatalogLoadSource | 'none';
}

let loaded: (LoadedCatalog & { fetchedAt: number }) | null = null;

/** Remembers the catalogue in use for the rest of the page's life. */
export function rememberLoadedCatalog(
    catalog: WebCatalog,
    fetchedAt: number,
    source: CatalogLoadSource,
): void {
    loaded = { catalog, fetchedAt, source };
}

export function getLoadedCatalog(): WebCatalog | null {
    return loaded?.catalog ?? null;
}

export function forgetLoadedCatalog(): void {
    loaded = null;
}

export function getCatalogInfo(): CatalogInfo {
    if (loaded) {
        const { catalog, fetchedAt, source } = loaded;
        return { version: catalog.version, updatedAt: catalog.updatedAt, fetchedAt, source };
    }
    const cached = readCatalogCache();
    if (cached) {
        const { catalog, fetchedAt } = cached;
        return {
            version: catalog.version,
            updatedAt: catalog.updatedAt,
            fetchedAt,
            source: 'cache',
        };
    }
    return { version: null, updatedAt: null, fetchedAt: null, source: 'none' };
}

// A server that stops answering must not hold the page from the cached catalogue for good.
export const CATALOG_FETCH_LIMIT_MS = 15_000;

export async function fetchWebCatalog(): Promise<WebCatalog> {
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), CATALOG_FETCH_LIMIT_MS);
    try {
        const response = await fetch(catalogUrl(), {
            headers: { Accept: 'application/json' },
            credentials: 'omit',
            cache: 'no-store',
            signal: abort.signal,
        });
        if (!response.ok) throw new Error(`catalog HTTP ${response.status}`);
        let body: unknown;
        try {
            body = await response.json();
        } catch {
            throw new Error('catalog 结构无效');
        }
        if (!isValidCatalog(body)) throw new Error('catalog 结构无效');
        return body;
    } catch (error) {
        // The body may stall too; either way the limit is what ended it.
        if (abort.signal.aborted) throw new Error('catalog 请求超时', { cause: error });
        throw error;
    } finally {
        clearTimeout(timer);
    }
}

/** A fetched catalogue, stored in the cache and remembered as the one in use. */
export async function downloadWebCatalog(): Promise<WebCatalog> {
    const catalog = await fetchWebCatalog();
    const fetchedAt = Date.now();
    writeCatalogCache(catalog, fetchedAt);
    rememberLoadedCatalog(catalog, fetchedAt, 'network');
    return catalog;
}

/** A fresh cached catalogue, else a fetched one, else a stale cached one, else null. */
export async function loadWebCatalog(): Promise<LoadedCatalog | null> {
    const cached = readCatalogCache();
    if (cached && isFresh(cached)) {
        rememberLoadedCatalog(cached.catalog, cached.fetchedAt, 'cache');
        return { catalog: cached.catalog, source: 'cache' };
    }
    try {
        return { catalog: await downloadWebCatalog(), source: 'network' };
    } catch (error) {
        console.warn('[catalogService] 拉取失败，尝试缓存', error);
    }
    if (!cached) return null;
    rememberLoadedCatalog(cached.catalog, cached.fetchedAt, 'cache');
    return { catalog: cached.catalog, source: 'cache' };
}
