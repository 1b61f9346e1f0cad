import { useCallback, useEffect, useRef, useState } from 'react';
import { hasCatalogIndex, searchCatalogIndex } from '../../core/catalog/catalogSearch';
import { invokeCheckWebsite } from '../../core/commands/checkWebsite';
import type { WebsiteCategoryItem } from '../../core/commands/types';
import { invokeSearchWebsites } from '../../core/commands/searchWebsites';
import type { CheckWebsiteResult, WebsiteSearchItem } from '../../core/commands/websiteTypes';
import { currentUserId } from '../../core/session';
import { logSearch } from '../panel/logSearch';
import { looksLikeUrl } from './addSite/siteAddress';
import { joinDistinct } from './categoryTree';

export const NETWORK_ERROR = '网络开小差了，稍后再试';

interface Options {
    direction: WebsiteCategoryItem | null;
    groups: readonly WebsiteCategoryItem[];
    uid: string | null;
    contentRevision: number;
    favourites: boolean;
    /** A spoken search is about to start: the direction's sites are not wanted. */
    spokenSearchPending: boolean;
    leaveFavourites(): void;
}

const itemsOf = (answer: { items?: WebsiteSearchItem[] } | null | undefined) =>
    Array.isArray(answer?.items) ? answer.items : [];

const listOf = (groupIds: string) => (groupIds === '' ? [] : groupIds.split('\n'));

/**
 * A direction's sites from the loaded catalogue, as the search answers from it, but at once:
 * drawn with the panel's first frame. Null without a catalogue.
 */
function sitesInCatalog(directionId: string, groupList: readonly string[]): WebsiteSearchItem[] | null {
    if (!hasCatalogIndex()) return null;
    const list = searchCatalogIndex(directionId).items;
    if (list.length > 0 || groupList.length === 0) return list;
    return joinDistinct(groupList.map((id) => searchCatalogIndex(id).items));
}

/**
 * The one site list of the navigator: the sites of the selected direction, or the results of
 * the active query. Searches carry a generation so a late answer never lands on a newer view.
 */
export function useSiteList({
    direction,
    groups,
    uid,
    contentRevision,
    favourites,
    spokenSearchPending,
    leaveFavourites,
}: Options) {
    const directionId = direction?.id ?? null;
    const groupIds = groups.map((g) => g.id).join('\n');
    // What the first frame drew from the catalogue, so the effect does not draw it again.
    const drawnAtOnce = useRef<string | null>(null);
    const [sites, setSites] = useState<WebsiteSearchItem[]>(() => {
        if (favourites || spokenSearchPending || directionId === null) return [];
        const list = sitesInCatalog(directionId, listOf(groupIds));
        if (list === null) return [];
        drawnAtOnce.current = `${directionId}\n${groupIds}`;
        return list;
    });
    const [loading, setLoading] = useState(false);
    const [error, setError] = useState<string | null>(null);
    const [check, setCheck] = useState<CheckWebsiteResult | null>(null);
    const [activeQuery, setActiveQuery] = useState<string | null>(null);
    const generation = useRef(0);
    const activeRef = useRef<string | null>(null);

    const searching = activeQuery !== null;

    useEffect(() => {
        if (searching || favourites || spokenSearchPending) return;
        if (directionId === null) {
            setSites([]);
            setLoading(false);
            return;
        }
        const groupList = listOf(groupIds);
        const drawn = drawnAtOnce.current;
        drawnAtOnce.current = null;
        if (drawn === `${directionId}\n${groupIds}`) return;
        const fromCatalog = sitesInCatalog(directionId, groupList);
        if (fromCatalog !== null) {
            setSites(fromCatalog);
            setError(null);
            setLoading(false);
            return;
        }
        let current = true;
        setLoading(true);
        setError(null);
        void (async () => {
            let list: WebsiteSearchItem[] = [];
            let failed = false;
            try {
                list = itemsOf(await invokeSearchWebsites(directionId, uid));
            } catch {
                failed = true;
            }
            if (list.length === 0 && groupList.length > 0) {
                const perGroup = await Promise.all(
                    groupList.map((id) => invokeSearchWebsites(id, uid).then(itemsOf, () => [])),
                );
                list = joinDistinct(perGroup);
            }
            if (!current) return;
            setSites(list);
            if (failed && groupList.length === 0) setError(NETWORK_ERROR);
            setLoading(false);
        })();
        return () => {
            current = false;
        };
    }, [directionId, groupIds, uid, contentRevision, searching, favourites, spokenSearchPending]);

    /** Ends the active query; a search still in flight is dropped. */
    const endQuery = useCallback(() => {
        generation.current += 1;
        activeRef.current = null;
        setActiveQuery(null);
        setError(null);
        setCheck(null);
    }, []);

    const startSearch = useCallback(
        async (query: string, withCheck: boolean) => {
            generation.current += 1;
            const mine = generation.current;
            const isCurrent = () => generation.current === mine;
            leaveFavourites();
            activeRef.current = query;
            setActiveQuery(query);
            setLoading(true);
            setError(null);
            setCheck(null);
            logSearch(query);
            try {
                const answer = await invokeSearchWebsites(query, currentUserId());
                if (!isCurrent()) return;
                setSites(itemsOf(answer));
                if (withCheck && looksLikeUrl(query)) {
                    invokeCheckWebsite({ url: query }).then(
                        (result) => isCurrent() && setCheck(result),
                        () => isCurrent() && setCheck(null),
                    );
                }
            } catch {
                if (!isCurrent()) return;
                setSites([]);
                setError(NETWORK_ERROR);
            } finally {
                if (isCurrent()) setLoading(false);
            }
        },
        [leaveFavourites],
    );

    /** The search field's text, once it has been quiet for a moment. */
    const searchTyped = useCallback(
        (text: string) => {
            const query = text.trim();
            if (query === '') {
                if (activeRef.current !== null) endQuery();
                setCheck(null);
                return;
            }
            if (query === activeRef.current) return;
            void startSearch(query, true);
        },
        [endQuery, startSearch],
    );

    const searchSpoken = useCallback(
        (text: string) => startSearch(text.trim(), false),
        [startSearch],
    );

    return {
        sites,
        loading,
        error,
        setError,
        check,
        activeQuery,
        endQuery,
        searchTyped,
        searchSpoken,
    };
}
