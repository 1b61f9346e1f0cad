import type { Bookmark, WebsiteCategoryItem } from '../commands/types';

export interface CatalogSite {
    id: string;
    name: string;
    url: string;
    icon?: string;
    desc?: string;
}

export interface CatalogGroup {
    id: string;
    label: string;
    sites: CatalogSite[];
}

export interface CatalogSection {
    id: string;
    label: string;
    groups: CatalogGroup[];
}

export interface CatalogCategory {
    id: string;
    label: string;
    icon?: string;
    sections: CatalogSection[];
}

/** The web tools section, read only by the tools panel. */
export interface CatalogTools {
    l1?: unknown;
    l2?: unknown;
    items?: unknown;
}

/** The website catalogue as the product's web site serves it. */
export interface WebCatalog {
    version: string;
    updatedAt: string;
    categories: CatalogCategory[];
    tools?: CatalogTools;
}

/** One website of the flattened catalogue. */
export interface CatalogWebsite {
    id: string;
    name: string;
    url: string;
    icon: string;
    description: string;
    /** The id of its level-3 node. */
    categoryId: string;
    occupations: string[];
}

export type { Bookmark, WebsiteCategoryItem };

/** Only the top level is checked; the server owns everything deeper. */
export function isValidCatalog(value: unknown): value is WebCatalog {
    if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
    const doc = value as Record<string, unknown>;
    return (
        typeof doc.version === 'string' &&
        typeof doc.updatedAt === 'string' &&
        Array.isArray(doc.categories) &&
        doc.categories.length > 0
    );
}
