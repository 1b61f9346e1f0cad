import { openUrlWithBrowser } from '../../core/browser/openUrlWithBrowser';
import { invokeUpsertWebsiteRecent } from '../../core/commands/upsertWebsiteRecent';
import { logOpenWebsite } from '../../core/logOpenWebsite';

export interface OpenableSite {
    websiteId: string | null;
    url: string;
    name: string;
    icon?: string | null;
    category?: string | null;
}

/** Opens a site in the browser, logging the opening and recording it as a recent one. */
export function openSite(site: OpenableSite): void {
    logOpenWebsite(site.websiteId, site.url);
    invokeUpsertWebsiteRecent({
        websiteId: site.websiteId,
        url: site.url,
        name: site.name,
        icon: site.icon ?? '',
        category: site.category ?? null,
    });
    void openUrlWithBrowser(site.url);
}
