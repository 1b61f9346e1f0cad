// Records of the navigator's commands as the native side hands them to the page.

/** A search hit, and the shape the page gives catalogue websites too. */
export interface WebsiteSearchItem {
    id: string | null;
    name: string;
    url: string;
    icon: string;
    description: string;
    category: string | null;
    tags: string[];
    occupations: string[];
    globalWeight: number;
    needsProxy: boolean;
}

export interface SearchWebsitesResult {
    source: string;
    items: WebsiteSearchItem[];
}

/** The website reference sent with `toggle_bookmark` and `upsert_website_recent`. */
export interface BookmarkWebsiteInput {
    websiteId?: string | null;
    url: string;
    name: string;
    icon?: string | null;
    category?: string | null;
    occupations?: string[] | null;
}

// A type, not an interface, so it also fits the catalogue store's open `Bookmark`.
export type BookmarkRecord = {
    id: string;
    uid: string;
    websiteId: string | null;
    url: string;
    name: string;
    icon: string;
    category: string | null;
    occupations: string[];
    createdAt: string;
};

export interface ToggleBookmarkResult {
    action: string;
    bookmark: BookmarkRecord | null;
}

export interface CheckWebsiteItem {
    id: string;
    name: string;
    url: string;
    category: string | null;
    description: string | null;
    auditStatus: string | null;
}

export interface CheckWebsiteResult {
    normalizedUrl: string | null;
    exact: CheckWebsiteItem | null;
    similar: CheckWebsiteItem[];
    ownPending: CheckWebsiteItem | null;
}

export interface UserWebsiteItem {
    id: string;
    name: string;
    url: string;
    icon: string;
    description: string;
    category: string | null;
    auditStatus: string | null;
    auditRemark: string | null;
    createdAt: string | null;
}

/** The site the add-site dialog sends; `category` only when one is chosen. */
export interface UserWebsiteInput {
    name: string;
    url: string;
    category?: string;
    description: string;
}

export interface UserWebsiteMutationResult {
    item: UserWebsiteItem;
    duplicate: boolean | null;
}

export interface ListUserWebsitesResult {
    items: UserWebsiteItem[];
}

export interface UserWebsiteDeleteResult {
    id: string;
}
