import type { BookmarkWebsiteInput } from './websiteTypes';

/** A website reference with every member the native side requires, absent ones defaulted. */
export function websiteInput(site: BookmarkWebsiteInput): Required<BookmarkWebsiteInput> {
    return {
        websiteId: site.websiteId ?? null,
        url: site.url,
        name: site.name,
        icon: site.icon ?? '',
        category: site.category ?? null,
        occupations: site.occupations ?? [],
    };
}
