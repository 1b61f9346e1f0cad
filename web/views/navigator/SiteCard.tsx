import { Star } from 'lucide-react';
import type { WebsiteSearchItem } from '../../core/commands/websiteTypes';
import { ListItemHighlight } from '../panel/ListItemHighlight';
import { firstCodePoints } from './addSite/codePoints';
import { siteColor, siteInitial } from './siteLook';

export const DESCRIPTION_SHOWN = 15;

/** The coloured round initial of a site. */
export function SiteMark({ name, url, size = 32 }: { name: string; url: string; size?: number }) {
    return (
        <span
            aria-hidden="true"
            style={{ background: siteColor(url, name), width: size, height: size }}
            className="flex shrink-0 items-center justify-center rounded-full text-zemlo-t3 font-semibold text-white"
        >
            {siteInitial(name)}
        </span>
    );
}

export interface SiteCardProps {
    site: WebsiteSearchItem;
    active: boolean;
    pressed: boolean;
    bookmarked: boolean;
    toggling: boolean;
    onOpen(site: WebsiteSearchItem): void;
    onToggleBookmark(site: WebsiteSearchItem): void;
}

export function SiteCard({
    site,
    active,
    pressed,
    bookmarked,
    toggling,
    onOpen,
    onToggleBookmark,
}: SiteCardProps) {
    const description = firstCodePoints(site.description ?? '', DESCRIPTION_SHOWN);
    return (
        <ListItemHighlight active={active} pressed={active && pressed}>
            <div
                data-component="SITE-CARD"
                className="zemlo-surface-card flex items-center gap-1 py-1.5 pr-1 pl-2.5"
            >
                <button
                    type="button"
                    onClick={() => onOpen(site)}
                    className="flex min-w-0 flex-1 items-center gap-2.5 border-0 bg-transparent p-0 text-left text-inherit"
                >
                    <SiteMark name={site.name} url={site.url} />
                    <span className="flex min-w-0 flex-col">
                        <span className="truncate text-zemlo-t3 font-semibold">{site.name}</span>
                        <span className="flex min-w-0 items-center gap-1.5 text-zemlo-t5 text-(--color-zemlo-memo-ink-muted)">
                            {description !== '' && <span className="truncate">{description}</span>}
                            <span className="shrink-0">{site.needsProxy ? '需代理' : '直连'}</span>
                        </span>
                    </span>
                </button>
                <button
                    type="button"
                    aria-label={bookmarked ? '移出个人常用' : '加入个人常用'}
                    aria-pressed={bookmarked}
                    disabled={toggling}
                    onClick={() => onToggleBookmark(site)}
                    className="flex size-8 shrink-0 items-center justify-center rounded-full border-0 bg-transparent p-0 text-(--color-zemlo-memo-ink-muted) hover:bg-[#0000000d] disabled:opacity-50"
                >
                    <Star
                        size={16}
                        strokeWidth={2}
                        aria-hidden="true"
                        fill={bookmarked ? 'var(--zemlo-primary)' : 'none'}
                        color={bookmarked ? 'var(--zemlo-primary)' : 'currentColor'}
                    />
                </button>
            </div>
        </ListItemHighlight>
    );
}
