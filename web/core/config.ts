// The product's web site: home page of the bar's site button and source of the website
// catalogue. Builds for tests replace it with a loopback address.
export const DEFAULT_SITE_URL = 'https://zemlo.example';

export function normaliseSiteUrl(raw: string | undefined): string {
    const text = raw?.trim() ?? '';
    if (text === '') return DEFAULT_SITE_URL;
    try {
        const url = new URL(text);
        if (url.protocol !== 'https:' && url.protocol !== 'http:') return DEFAULT_SITE_URL;
        if (url.username || url.password || url.search || url.hash) return DEFAULT_SITE_URL;
        return url.href.replace(/\/+$/, '');
    } catch {
        return DEFAULT_SITE_URL;
    }
}

export function siteBaseUrl(): string {
    return normaliseSiteUrl(import.meta.env.VITE_ZEMLO_SITE_URL);
}

// The shell may move the catalogue at run time (a local stand-in of the web site); an address it
// gives that is not plain http(s) is ignored.
function movedCatalogUrl(): string | null {
    const raw = typeof window === 'undefined' ? undefined : window.__ZEMLO_CATALOG_URL__;
    if (typeof raw !== 'string') return null;
    try {
        const url = new URL(raw.trim());
        if (url.protocol !== 'https:' && url.protocol !== 'http:') return null;
        if (url.username || url.password) return null;
        return url.href;
    } catch {
        return null;
    }
}

export function catalogUrl(): string {
    return movedCatalogUrl() ?? `${siteBaseUrl()}/catalog.json`;
}
