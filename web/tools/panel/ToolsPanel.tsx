import { Star } from 'lucide-react';
import { useCallback, useEffect, useRef, useState, type MouseEvent } from 'react';
import { openUrlWithBrowser } from '../../core/browser/openUrlWithBrowser';
import { preloadWhenIdle } from '../../core/loadable';
import { useUiStore } from '../../core/stores/uiStore';
import { panelColorStyle, usePanelColor } from '../../core/theme/usePanelColor';
import { recordUsage } from '../../core/usage';
import {
    EmptyState,
    ListItemHighlight,
    logSearch,
    PanelFrame,
    PanelHeader,
    SearchField,
    useListNavigation,
    useRowsDrawn,
} from '../../views/panel';
import { findTool, preloadTool, toolIcon } from '../registry';
import { webAddressOf, type PanelItem } from './panelItems';
import { isFavorite, pushRecent, readFavorites, toggleStoredFavorite } from './storedLists';
import { ToolBody } from './ToolBody';
import { usePanelLists } from './usePanelLists';
import { useToolOpener } from './useToolOpener';

export const SEARCH_LOG_DELAY_MS = 400;
export const SEARCH_FOCUS_DELAY_MS = 40;

const closePanel = () => useUiStore.getState().closePanels();

// In the list the keyboard works through the search field and the highlight is its only ring:
// a click on a button acts without taking the focus, so no second ring shows on it.
const keepFocusInSearch = (event: MouseEvent<HTMLElement>) => {
    if (event.target instanceof Element && event.target.closest('button')) event.preventDefault();
};

interface CardProps {
    item: PanelItem;
    active: boolean;
    pressed: boolean;
    favorite: boolean;
    onActivate(): void;
    onToggleFavorite(): void;
}

function ToolCard({ item, active, pressed, favorite, onActivate, onToggleFavorite }: CardProps) {
    const Icon = toolIcon(item.icon);
    const preload = () => {
        if (item.localSlug !== undefined) void preloadTool(item.localSlug);
    };
    return (
        // the margin keeps the ring in view when the highlight scrolls to an edge
        <ListItemHighlight active={active} pressed={pressed} className="scroll-my-2">
            <div className="zemlo-surface-card flex items-stretch">
                <button
                    type="button"
                    onClick={onActivate}
                    onPointerEnter={preload}
                    onFocus={preload}
                    className="flex min-w-0 flex-1 items-start gap-2.5 border-0 bg-transparent px-3 py-2.5 text-left text-(--color-zemlo-memo-ink)"
                >
                    <Icon size={16} strokeWidth={2.25} aria-hidden="true" className="mt-0.5 shrink-0 text-(--zemlo-primary)" />
                    <span className="min-w-0">
                        <span className="block truncate text-zemlo-t2 font-semibold">{item.name}</span>
                        <span className="block truncate text-zemlo-t5 text-(--color-zemlo-memo-ink-muted)">
                            {item.description}
                        </span>
                    </span>
                </button>
                <button
                    type="button"
                    aria-label={favorite ? '取消收藏' : '收藏'}
                    aria-pressed={favorite}
                    onClick={(event) => {
                        event.stopPropagation();
                        onToggleFavorite();
                    }}
                    className="flex w-9 shrink-0 items-center justify-center border-0 bg-transparent"
                >
                    <Star
                        size={15}
                        strokeWidth={2}
                        aria-hidden="true"
                        className={
                            favorite
                                ? 'fill-(--zemlo-primary) text-(--zemlo-primary)'
                                : 'text-(--color-zemlo-memo-ink-muted)'
                        }
                    />
                </button>
            </div>
        </ListItemHighlight>
    );
}

// The tools on show are the ones a click opens next: their code loads while the panel idles.
const PRELOADED_CARDS = 12;
function useToolsShownPreloaded(items: readonly PanelItem[]): void {
    const slugs = items
        .slice(0, PRELOADED_CARDS)
        .flatMap((item) => (item.localSlug === undefined ? [] : [item.localSlug]))
        .join('\n');
    useEffect(() => {
        if (slugs === '') return undefined;
        return preloadWhenIdle(slugs.split('\n').map((slug) => () => preloadTool(slug)));
    }, [slugs]);
}

/** The tools panel: categories, groups, search and stars; one tool open at a time. */
export default function ToolsPanel() {
    const color = usePanelColor('tools');
    const [search, setSearch] = useState('');
    const lists = usePanelLists(search);
    const opener = useToolOpener();
    const [storedFavorites, setStoredFavorites] = useState(readFavorites);
    const favorites = lists.shownFavorites(storedFavorites);
    const searchField = useRef<HTMLInputElement>(null);
    const listView = opener.slug === null;
    const pendingSearch = useRef<{ query: string; timer: ReturnType<typeof setTimeout> } | null>(null);

    // Acting on the results ends the pause: the search counts now, once.
    const flushSearch = useCallback(() => {
        const pending = pendingSearch.current;
        if (pending === null) return;
        clearTimeout(pending.timer);
        pendingSearch.current = null;
        logSearch(pending.query);
    }, []);

    const activate = useCallback(
        (item: PanelItem) => {
            flushSearch();
            if (item.localSlug !== undefined) {
                opener.open(item.localSlug);
            } else if (item.href !== '') {
                recordUsage('tool_use', item.id);
                pushRecent(item.id);
                void openUrlWithBrowser(webAddressOf(item.href));
            }
        },
        [opener, flushSearch],
    );

    const { visible } = lists;
    useToolsShownPreloaded(listView ? visible : []);
    const drawn = useRowsDrawn(visible.length);
    const navigation = useListNavigation({
        enabled: listView,
        count: visible.length,
        onActivate: (index) => {
            const item = visible[index];
            if (item) activate(item);
        },
    });

    // One usage record per pause in typing, not per keystroke.
    useEffect(() => {
        const query = search.trim();
        if (query === '') return undefined;
        const timer = setTimeout(() => {
            pendingSearch.current = null;
            logSearch(query);
        }, SEARCH_LOG_DELAY_MS);
        pendingSearch.current = { query, timer };
        return () => {
            clearTimeout(timer);
            if (pendingSearch.current?.timer === timer) pendingSearch.current = null;
        };
    }, [search]);

    useEffect(() => {
        if (!listView) return undefined;
        const timer = setTimeout(() => searchField.current?.focus(), SEARCH_FOCUS_DELAY_MS);
        return () => clearTimeout(timer);
    }, [listView]);

    const openTool = opener.slug === null ? undefined : findTool(opener.slug);

    const header = listView ? (
        <PanelHeader title="工具" onClose={closePanel}>
            <SearchField label="搜索工具" value={search} onChange={setSearch} inputRef={searchField} />
        </PanelHeader>
    ) : (
        <PanelHeader backLabel="返回列表" onBack={opener.back} title={openTool?.name} onClose={closePanel} />
    );

    const cards =
        visible.length === 0 ? (
            <EmptyState reason={lists.searching ? '没有叫这个名字的工具，换个词试试' : '这个方向还没有工具'} />
        ) : (
            <ul
                aria-label={lists.searching ? '搜索结果' : '工具'}
                className="m-0 grid list-none grid-cols-[repeat(auto-fill,minmax(13rem,1fr))] gap-2 p-0"
            >
                {visible.slice(0, drawn).map((item, index) => (
                    <li key={item.id}>
                        <ToolCard
                            item={item}
                            active={index === navigation.index}
                            pressed={index === navigation.index && navigation.pressed}
                            favorite={isFavorite(favorites, item)}
                            onActivate={() => activate(item)}
                            onToggleFavorite={() => setStoredFavorites(toggleStoredFavorite(item))}
                        />
                    </li>
                ))}
            </ul>
        );

    return (
        <PanelFrame
            aria-label="效率工具"
            style={panelColorStyle(color)}
            header={header}
            // the open tool fills the body's height
            className="[&_.zemlo-panel-body]:flex [&_.zemlo-panel-body]:flex-col"
        >
            {listView ? (
                lists.searching ? (
                    // room above the first row for the lifted highlight and its ring
                    <div onMouseDown={keepFocusInSearch} className="px-4 pt-1 pb-4">
                        {cards}
                    </div>
                ) : (
                    <div onMouseDown={keepFocusInSearch} className="flex min-h-0 gap-3 px-4 pb-4">
                        <nav aria-label="工具分类" className="flex w-28 shrink-0 flex-col gap-1">
                            {lists.categories.map((category) => {
                                const selected = category.id === lists.category;
                                return (
                                    <button
                                        key={category.id}
                                        type="button"
                                        aria-current={selected ? 'true' : undefined}
                                        onClick={() => lists.chooseCategory(category.id)}
                                        className={`rounded-zemlo-md border-0 px-3 py-2 text-left text-zemlo-t4 ${
                                            selected
                                                ? 'bg-[color-mix(in_srgb,var(--zemlo-primary)_16%,transparent)] font-semibold text-(--zemlo-primary)'
                                                : 'bg-transparent text-(--color-zemlo-memo-ink)'
                                        }`}
                                    >
                                        {category.label}
                                    </button>
                                );
                            })}
                        </nav>
                        <div className="flex min-w-0 flex-1 flex-col gap-3">
                            <nav aria-label="工具方向" className="flex flex-wrap gap-1.5">
                                {lists.groups.map((group) => {
                                    const selected = group.id === lists.group;
                                    return (
                                        <button
                                            key={group.id}
                                            type="button"
                                            aria-current={selected ? 'true' : undefined}
                                            onClick={() => lists.chooseGroup(group.id)}
                                            className={`zemlo-chip ${
                                                selected ? 'font-semibold' : 'bg-transparent'
                                            }`}
                                        >
                                            {group.label}
                                        </button>
                                    );
                                })}
                            </nav>
                            {cards}
                        </div>
                    </div>
                )
            ) : (
                <div className="flex min-h-0 flex-1 flex-col px-4 pb-4">
                    {opener.bodyShown && opener.slug !== null && (
                        <ToolBody key={opener.slug} slug={opener.slug} initialInput={opener.initialInput} />
                    )}
                </div>
            )}
        </PanelFrame>
    );
}
