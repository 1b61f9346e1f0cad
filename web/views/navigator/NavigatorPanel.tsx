import { Rocket } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useCatalogStore } from '../../core/catalog/catalogStore';
import type { Bookmark } from '../../core/commands/types';
import type { UserWebsiteItem, WebsiteSearchItem } from '../../core/commands/websiteTypes';
import { useAuthStore } from '../../core/stores/authStore';
import { showToast } from '../../core/stores/toastStore';
import { useUiStore } from '../../core/stores/uiStore';
import { panelColorStyle, usePanelColor } from '../../core/theme/usePanelColor';
import { PanelFrame } from '../panel/PanelFrame';
import { PanelHeader } from '../panel/PanelHeader';
import { SearchField } from '../panel/SearchField';
import { useListNavigation } from '../panel/useListNavigation';
import { AddSiteDialog } from './addSite/AddSiteDialog';
import {
    rememberAddSitePrefill,
    takeAddSitePrefill,
    type AddAction,
    type AddSitePrefill,
} from './addSite/prefillHolder';
import { prefillFromText } from './addSite/siteAddress';
import { CategoryView } from './CategoryView';
import { buildFunctions, groupSites, groupsOf } from './categoryTree';
import { FavouritesView } from './FavouritesView';
import { openSite } from './openSite';
import { SearchResults } from './SearchResults';
import { NETWORK_ERROR, useSiteList } from './useSiteList';
import { useBookmarkToggle } from './useBookmarkToggle';
import { useMySites } from './useMySites';

export const SEARCH_QUIET_MS = 180;
// A click on the bar's button leaves the focus on that button; the search field takes it once
// the panel is shown, unless the add-site dialog opened with it.
export const SEARCH_FOCUS_DELAY_MS = 40;

interface Entry {
    url: string;
    open(): void;
}

const text = (value: unknown) => (typeof value === 'string' ? value : '');

const openSearchItem = (site: WebsiteSearchItem) =>
    openSite({
        websiteId: site.id,
        url: site.url,
        name: site.name,
        icon: site.icon,
        category: site.category,
    });

const openOwnSite = (site: UserWebsiteItem) =>
    openSite({
        websiteId: null,
        url: site.url,
        name: site.name,
        icon: site.icon,
        category: site.category,
    });

const openBookmark = (bookmark: Bookmark) =>
    openSite({
        websiteId: text(bookmark.websiteId) || null,
        url: bookmark.url,
        name: text(bookmark.name),
        icon: text(bookmark.icon),
        category: text(bookmark.category) || null,
    });

/** The website navigator: categories, search, favourites and the add-site dialog. */
export default function NavigatorPanel() {
    const color = usePanelColor();
    const uid = useAuthStore((s) => s.user?.uid ?? null);
    const nodes = useCatalogStore((s) => s.categoryNodes);
    const bookmarks = useCatalogStore((s) => s.bookmarks);
    const contentRevision = useUiStore((s) => s.contentRevision);
    const voiceQuery = useUiStore((s) => s.voiceSearchQuery);

    const [functionId, setFunctionId] = useState<string | null>(null);
    const [directionId, setDirectionId] = useState<string | null>(null);
    const [searchText, setSearchText] = useState('');
    const [favourites, setFavourites] = useState(false);
    const [dialog, setDialog] = useState<AddSitePrefill | null>(null);

    const functions = useMemo(() => buildFunctions(nodes), [nodes]);
    const selectedFunction =
        functions.find((f) => f.node.id === functionId) ?? functions[0] ?? null;
    const selectedDirection =
        selectedFunction?.directions.find((d) => d.id === directionId) ??
        selectedFunction?.directions[0] ??
        null;
    const directionGroups = useMemo(
        () => (selectedDirection ? groupsOf(nodes, selectedDirection.id) : []),
        [nodes, selectedDirection],
    );

    const leaveFavourites = useCallback(() => setFavourites(false), []);
    const list = useSiteList({
        direction: selectedDirection,
        groups: directionGroups,
        uid,
        contentRevision,
        favourites,
        spokenSearchPending: voiceQuery !== null,
        leaveFavourites,
    });
    const { searchTyped, searchSpoken, endQuery, setError } = list;
    const mySites = useMySites(uid);
    const showNetworkError = useCallback(() => setError(NETWORK_ERROR), [setError]);
    const bookmarkToggle = useBookmarkToggle(showNetworkError);

    const searchField = useRef<HTMLInputElement>(null);
    const dialogOpen = useRef(false);
    useEffect(() => {
        dialogOpen.current = dialog !== null;
    }, [dialog]);
    useEffect(() => {
        const timer = window.setTimeout(() => {
            if (!dialogOpen.current) searchField.current?.focus();
        }, SEARCH_FOCUS_DELAY_MS);
        return () => window.clearTimeout(timer);
    }, []);

    // The search runs once the field has been quiet for 180 ms.
    useEffect(() => {
        const timer = window.setTimeout(() => searchTyped(searchText), SEARCH_QUIET_MS);
        return () => window.clearTimeout(timer);
    }, [searchText, searchTyped]);

    // A search handed over by a spoken command.
    const handledVoice = useRef<string | null>(null);
    useEffect(() => {
        if (voiceQuery === null) {
            handledVoice.current = null;
            return;
        }
        if (handledVoice.current === voiceQuery) return;
        handledVoice.current = voiceQuery;
        const clear = () => {
            const ui = useUiStore.getState();
            if (ui.voiceSearchQuery === voiceQuery) ui.setVoiceSearchQuery(null);
        };
        if (voiceQuery.trim() === '') {
            clear();
            return;
        }
        setSearchText(voiceQuery);
        void searchSpoken(voiceQuery).finally(clear);
    }, [voiceQuery, searchSpoken]);

    // An addition started before signing in resumes once the user is back.
    useEffect(() => {
        if (uid === null) return;
        const pending = takeAddSitePrefill();
        if (pending) setDialog(pending);
    }, [uid]);

    const resetToCategories = useCallback(() => {
        setFavourites(false);
        setSearchText('');
        endQuery();
    }, [endQuery]);

    const selectFunction = useCallback(
        (id: string) => {
            resetToCategories();
            setFunctionId(id);
            setDirectionId(null);
        },
        [resetToCategories],
    );

    const selectDirection = useCallback(
        (id: string) => {
            resetToCategories();
            setDirectionId(id);
        },
        [resetToCategories],
    );

    const toggleFavourites = () => {
        setFavourites((on) => !on);
        setSearchText('');
        endQuery();
    };

    const startAddSite = (fromText: string, action: AddAction) => {
        const prefill: AddSitePrefill = { ...prefillFromText(fromText), initialAction: action };
        if (uid !== null) {
            setDialog(prefill);
            return;
        }
        rememberAddSitePrefill(prefill);
        const ui = useUiStore.getState();
        ui.setResumePanelAfterAuth('category');
        ui.openPanel('login');
    };

    const showMySites = () => {
        mySites.reload();
        setFavourites(true);
        setSearchText('');
        endQuery();
    };

    const query = list.activeQuery;
    const groups = useMemo(
        () => groupSites(list.sites, directionGroups),
        [list.sites, directionGroups],
    );

    const entries: Entry[] = useMemo(() => {
        if (query === null && favourites) {
            return [
                ...mySites.items.map((site) => ({ url: site.url, open: () => openOwnSite(site) })),
                ...bookmarks.map((b) => ({ url: b.url, open: () => openBookmark(b) })),
            ];
        }
        if (list.loading) return [];
        const shown = query !== null ? list.sites : groups.flatMap((g) => g.sites);
        return shown.map((site) => ({ url: site.url, open: () => openSearchItem(site) }));
    }, [query, favourites, mySites.items, bookmarks, list.loading, list.sites, groups]);

    const listKey =
        query !== null
            ? `query:${query}`
            : favourites
              ? 'favourites'
              : `direction:${selectedDirection?.id}`;
    const nav = useListNavigation({
        enabled: dialog === null,
        count: entries.length,
        onActivate: (i) => entries[i]?.open(),
        resetKey: listKey,
    });
    const highlightUrl = entries[nav.index]?.url ?? null;

    const bookmarkedUrls = useMemo(() => new Set(bookmarks.map((b) => b.url)), [bookmarks]);
    const toggleBookmark = bookmarkToggle.toggle;
    const onToggleBookmark = useCallback(
        (site: WebsiteSearchItem) => void toggleBookmark(site),
        [toggleBookmark],
    );
    const grid = {
        highlightUrl,
        pressed: nav.pressed,
        bookmarkedUrls,
        toggling: bookmarkToggle.toggling,
        onOpen: openSearchItem,
        onToggleBookmark,
    };

    const exact = list.check?.exact ?? null;
    const openExact = () => {
        if (exact) {
            openSite({
                websiteId: exact.id,
                url: exact.url,
                name: exact.name,
                icon: '',
                category: exact.category,
            });
        }
    };

    const toolbar = (
        <div className="flex items-center gap-2">
            <button
                type="button"
                onClick={() => showToast('即将开放')}
                className="zemlo-chip inline-flex shrink-0 items-center gap-1"
            >
                <Rocket size={13} strokeWidth={2.2} aria-hidden="true" />
                全网加速
            </button>
            <button
                type="button"
                aria-pressed={favourites}
                onClick={toggleFavourites}
                className={`zemlo-chip shrink-0 ${favourites ? 'zemlo-chip-active' : ''}`}
            >
                个人常用
            </button>
            <SearchField
                label="搜索网站"
                value={searchText}
                onChange={setSearchText}
                inputRef={searchField}
                className="min-w-0 flex-1"
            />
        </div>
    );

    let body;
    if (query !== null) {
        body = (
            <SearchResults
                {...grid}
                query={query}
                sites={list.sites}
                loading={list.loading}
                error={list.error}
                check={list.check}
                onOpenExact={openExact}
                onAdd={startAddSite}
            />
        );
    } else if (favourites) {
        body = (
            <FavouritesView
                signedIn={uid !== null}
                mySites={mySites.items}
                mySitesLoading={mySites.loading}
                confirmDelete={mySites.confirmDelete}
                removing={mySites.removing}
                bookmarks={bookmarks}
                highlightUrl={highlightUrl}
                pressed={nav.pressed}
                onAdd={() => startAddSite('', 'local')}
                onOpenOwn={openOwnSite}
                onOpenBookmark={openBookmark}
                onAskRemove={mySites.askRemove}
                onConfirmRemove={(id) => void mySites.confirmRemove(id)}
            />
        );
    } else {
        body = (
            <CategoryView
                {...grid}
                functions={functions}
                selectedFunction={selectedFunction}
                selectedDirection={selectedDirection}
                groups={groups}
                loading={list.loading}
                error={list.error}
                onSelectFunction={selectFunction}
                onSelectDirection={selectDirection}
            />
        );
    }

    return (
        <PanelFrame
            aria-label="网站导航"
            data-component="NAV-002"
            style={panelColorStyle(color)}
            header={
                <PanelHeader title="导航" onClose={() => useUiStore.getState().closePanels()}>
                    {toolbar}
                </PanelHeader>
            }
        >
            {body}
            <AddSiteDialog
                open={dialog !== null}
                colorId={color}
                prefill={dialog}
                onClose={() => setDialog(null)}
                onLocalAdded={showMySites}
                onOpenMySites={showMySites}
            />
        </PanelFrame>
    );
}
