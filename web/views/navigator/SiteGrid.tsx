import type { WebsiteSearchItem } from '../../core/commands/websiteTypes';
import { SiteCard } from './SiteCard';

export interface SiteGridProps {
    sites: readonly WebsiteSearchItem[];
    highlightUrl: string | null;
    pressed: boolean;
    bookmarkedUrls: ReadonlySet<string>;
    toggling: string | null;
    onOpen(site: WebsiteSearchItem): void;
    onToggleBookmark(site: WebsiteSearchItem): void;
}

export function SiteGrid({
    sites,
    highlightUrl,
    pressed,
    bookmarkedUrls,
    toggling,
    onOpen,
    onToggleBookmark,
}: SiteGridProps) {
    return (
        <div className="grid grid-cols-2 gap-2 min-[900px]:grid-cols-3">
            {sites.map((site, i) => (
                <SiteCard
                    key={`${site.id ?? site.url}-${i}`}
                    site={site}
                    active={highlightUrl !== null && site.url === highlightUrl}
                    pressed={pressed}
                    bookmarked={bookmarkedUrls.has(site.url)}
                    toggling={toggling === site.url}
                    onOpen={onOpen}
                    onToggleBookmark={onToggleBookmark}
                />
            ))}
        </div>
    );
}

export function ErrorLine({ error }: { error: string | null }) {
    if (error === null) return null;
    return (
        <p role="alert" className="m-0 py-1 text-zemlo-t4 text-(--zemlo-error)">
            {error}
        </p>
    );
}
