import { Trash2 } from 'lucide-react';
import type { Bookmark } from '../../core/commands/types';
import type { UserWebsiteItem } from '../../core/commands/websiteTypes';
import { EmptyState } from '../panel/EmptyState';
import { ListItemHighlight } from '../panel/ListItemHighlight';
import { LoadingState } from '../panel/LoadingState';
import { SiteMark } from './SiteCard';

interface Props {
    signedIn: boolean;
    mySites: readonly UserWebsiteItem[];
    mySitesLoading: boolean;
    confirmDelete: string | null;
    removing: string | null;
    bookmarks: readonly Bookmark[];
    highlightUrl: string | null;
    pressed: boolean;
    onAdd(): void;
    onOpenOwn(site: UserWebsiteItem): void;
    onOpenBookmark(bookmark: Bookmark): void;
    onAskRemove(id: string): void;
    onConfirmRemove(id: string): void;
}

const text = (value: unknown) => (typeof value === 'string' ? value : '');

function Tile({
    name,
    url,
    active,
    pressed,
    onOpen,
    children,
}: {
    name: string;
    url: string;
    active: boolean;
    pressed: boolean;
    onOpen(): void;
    children?: React.ReactNode;
}) {
    return (
        <ListItemHighlight active={active} pressed={active && pressed}>
            <div className="zemlo-surface-card flex items-center gap-1 py-1.5 pr-1 pl-2.5">
                <button
                    type="button"
                    onClick={onOpen}
                    className="flex min-w-0 flex-1 items-center gap-2 border-0 bg-transparent p-0 text-left text-inherit"
                >
                    <SiteMark name={name} url={url} size={28} />
                    <span className="truncate text-zemlo-t3 font-medium">{name}</span>
                </button>
                {children}
            </div>
        </ListItemHighlight>
    );
}

function Section({
    title,
    action,
    children,
}: {
    title: string;
    action?: React.ReactNode;
    children: React.ReactNode;
}) {
    return (
        <section className="flex flex-col gap-2">
            <div className="flex items-center justify-between">
                <h3 className="m-0 text-zemlo-t2 font-semibold">{title}</h3>
                {action}
            </div>
            {children}
        </section>
    );
}

const GRID = 'grid grid-cols-2 gap-2 min-[700px]:grid-cols-3 min-[900px]:grid-cols-4';

export function FavouritesView({
    signedIn,
    mySites,
    mySitesLoading,
    confirmDelete,
    removing,
    bookmarks,
    highlightUrl,
    pressed,
    onAdd,
    onOpenOwn,
    onOpenBookmark,
    onAskRemove,
    onConfirmRemove,
}: Props) {
    const isActive = (url: string) => highlightUrl !== null && url === highlightUrl;
    return (
        <div className="flex flex-col gap-4 px-4 pb-4">
            {signedIn && (
                <Section
                    title="我的站点"
                    action={
                        <button type="button" className="zemlo-btn zemlo-btn-text" onClick={onAdd}>
                            添加
                        </button>
                    }
                >
                    {mySitesLoading && mySites.length === 0 ? (
                        <LoadingState />
                    ) : mySites.length === 0 ? (
                        <EmptyState reason="还没有我的站点，搜索后可添加到我的站点" />
                    ) : (
                        <div className={GRID}>
                            {mySites.map((site) => (
                                <Tile
                                    key={site.id}
                                    name={site.name}
                                    url={site.url}
                                    active={isActive(site.url)}
                                    pressed={pressed}
                                    onOpen={() => onOpenOwn(site)}
                                >
                                    {removing === site.id ? (
                                        <button
                                            type="button"
                                            disabled
                                            className="zemlo-btn zemlo-btn-muted shrink-0 px-2"
                                        >
                                            删除中
                                        </button>
                                    ) : confirmDelete === site.id ? (
                                        <button
                                            type="button"
                                            className="zemlo-btn shrink-0 bg-(--zemlo-error) px-2 text-white"
                                            onClick={() => onConfirmRemove(site.id)}
                                        >
                                            确认删除
                                        </button>
                                    ) : (
                                        <button
                                            type="button"
                                            aria-label={`删除 ${site.name}`}
                                            onClick={() => onAskRemove(site.id)}
                                            className="flex size-7 shrink-0 items-center justify-center rounded-full border-0 bg-transparent p-0 text-(--color-zemlo-memo-ink-muted) hover:bg-[#0000000d]"
                                        >
                                            <Trash2 size={14} strokeWidth={2} aria-hidden="true" />
                                        </button>
                                    )}
                                </Tile>
                            ))}
                        </div>
                    )}
                </Section>
            )}
            <Section title="个人常用">
                {bookmarks.length === 0 ? (
                    <EmptyState reason={signedIn ? '还没有个人常用' : '登录后就能同步个人常用'} />
                ) : (
                    <div className={GRID}>
                        {bookmarks.map((bookmark, i) => (
                            <Tile
                                key={`${text(bookmark.id) || bookmark.url}-${i}`}
                                name={text(bookmark.name) || bookmark.url}
                                url={bookmark.url}
                                active={isActive(bookmark.url)}
                                pressed={pressed}
                                onOpen={() => onOpenBookmark(bookmark)}
                            />
                        ))}
                    </div>
                )}
            </Section>
        </div>
    );
}
