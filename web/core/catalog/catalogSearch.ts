import type { SearchWebsitesResult, WebsiteSearchItem } from '../commands/websiteTypes';
import { getCatalogIndex, type CatalogIndex } from './catalogIndex';
import type { CatalogWebsite } from './types';

export const CATALOG_TEXT_HITS = 50;

export function hasCatalogIndex(): boolean {
    return getCatalogIndex().websites.length > 0;
}

export function catalogWebsiteToSearchItem(site: CatalogWebsite): WebsiteSearchItem {
    return {
        id: site.id,
        name: site.name,
        url: site.url,
        icon: site.icon ?? '',
        description: site.description ?? '',
        category: site.categoryId,
        tags: [],
        occupations: [],
        globalWeight: 0,
        needsProxy: false,
    };
}

// Lower-cased name, description and url per website, made once per index: a keystroke then
// costs one pass of `includes` over the catalogue.
const haystacks = new WeakMap<CatalogIndex, string[][]>();

function haystackOf(index: CatalogIndex): string[][] {
    let fields = haystacks.get(index);
    if (!fields) {
        fields = index.websites.map((site) => [
            site.name.toLowerCase(),
            (site.description ?? '').toLowerCase(),
            site.url.toLowerCase(),
        ]);
        haystacks.set(index, fields);
    }
    return fields;
}

function sitesOfNode(index: CatalogIndex, nodeId: string): CatalogWebsite[] {
    if (index.parentOfL3.has(nodeId)) {
        return index.websites.filter((site) => site.categoryId === nodeId);
    }
    return index.websites.filter(
        (site) => site.categoryId === nodeId || index.parentOfL3.get(site.categoryId) === nodeId,
    );
}

function sitesMatching(index: CatalogIndex, query: string): CatalogWebsite[] {
    const needle = query.toLowerCase();
    const fields = haystackOf(index);
    const seen = new Set<string>();
    const hits: CatalogWebsite[] = [];
    for (let i = 0; i < index.websites.length && hits.length < CATALOG_TEXT_HITS; i++) {
        if (!fields[i]!.some((field) => field.includes(needle))) continue;
        const site = index.websites[i]!;
        const key = site.id !== '' ? `id:${site.id}` : `url:${site.url}`;
        if (seen.has(key)) continue;
        seen.add(key);
        hits.push(site);
    }
    return hits;
}

/**
 * Searches the loaded catalogue: a category id lists its websites in full; any other text
 * matches names, descriptions and addresses, each site once, the first 50 hits.
 */
export function searchCatalogIndex(query: string): SearchWebsitesResult {
    const index = getCatalogIndex();
    const text = query.trim();
    if (text === '' || index.websites.length === 0) return { source: 'catalog-none', items: [] };
    const sites = index.nodeIds.has(text) ? sitesOfNode(index, text) : sitesMatching(index, text);
    return { source: 'catalog', items: sites.map(catalogWebsiteToSearchItem) };
}
