import { useCallback, useEffect, useRef, useState } from 'react';
import { invokeGetNews } from '../../core/commands/getNews';
import { invokeGetNewspaperEdition } from '../../core/commands/getNewspaperEdition';
import { isDesktopShell } from '../../core/invoke';
import { readStoredEdition } from './articleText';
import { composeNewspaper } from './compose';
import { isEditionStale, shanghaiToday } from './days';
import type { NewsListResult, NewspaperEdition } from './edition';

export const EDITION_FAILED = '报纸暂时打不开';
const LIVE_LIMIT = 80;

export interface EditionState {
    edition: NewspaperEdition | null;
    delayed: boolean;
    usingMock: boolean;
    fromLiveFeed: boolean;
    loadError: string | null;
    loading: boolean;
    refreshing: boolean;
}

const hasContent = (edition: NewspaperEdition) =>
    edition.articles.length > 0 || edition.indieProjects.length > 0;

/** The day's edition from the news list; a dated list that comes out empty is asked undated. */
export async function composeLiveEdition(day: string): Promise<NewspaperEdition> {
    const dated = await invokeGetNews<NewsListResult>({
        editionDate: day,
        edition: 'morning',
        limit: LIVE_LIMIT,
        skipRelated: true,
    });
    const edition = composeNewspaper(dated, day);
    if (hasContent(edition)) return edition;
    const undated = await invokeGetNews<NewsListResult>({ limit: LIVE_LIMIT, skipRelated: true });
    return composeNewspaper(undated, day);
}

async function loadOffline(): Promise<NewspaperEdition> {
    const { offlineNewspaper } = await import('./offlineEdition');
    return offlineNewspaper;
}

const errorMessage = (reason: unknown) =>
    reason instanceof Error && reason.message.trim() !== '' ? reason.message : EDITION_FAILED;

/** Loads the edition to show; only the latest of overlapping loads changes the state. */
export function useEdition(): EditionState & { reload(): void } {
    const [state, setState] = useState<EditionState>({
        edition: null,
        delayed: false,
        usingMock: false,
        fromLiveFeed: false,
        loadError: null,
        loading: true,
        refreshing: false,
    });
    const generation = useRef({ value: 0 });
    const shown = useRef<NewspaperEdition | null>(null);

    const load = useCallback(async (refresh: boolean) => {
        const gen = ++generation.current.value;
        const current = () => gen === generation.current.value;
        setState((s) => ({
            ...s,
            loadError: null,
            ...(refresh && s.edition !== null ? { refreshing: true } : { loading: true }),
        }));
        const show = (
            edition: NewspaperEdition,
            marks: { delayed?: boolean; usingMock?: boolean; fromLiveFeed?: boolean; loadError?: string | null },
        ) => {
            if (!current()) return;
            shown.current = edition;
            setState({
                edition,
                delayed: marks.delayed ?? false,
                usingMock: marks.usingMock ?? false,
                fromLiveFeed: marks.fromLiveFeed ?? false,
                loadError: marks.loadError ?? null,
                loading: false,
                refreshing: false,
            });
        };

        if (!isDesktopShell()) {
            show(await loadOffline(), { usingMock: true });
            return;
        }
        const day = shanghaiToday();
        let stored: { edition: NewspaperEdition; delayed: boolean } | null = null;
        let failure: string | null = null;
        try {
            const answer = await invokeGetNewspaperEdition();
            stored = { edition: readStoredEdition(answer?.edition), delayed: answer?.delayed === true };
        } catch (reason) {
            failure = errorMessage(reason);
        }
        if (!current()) return;
        if (stored && !isEditionStale(stored.edition.editionDate)) {
            show(stored.edition, { delayed: stored.delayed });
            return;
        }
        let live: NewspaperEdition | null = null;
        try {
            live = await composeLiveEdition(day);
        } catch {
            // a failed composition falls back below
        }
        if (!current()) return;
        if (live && hasContent(live)) {
            show(live, { fromLiveFeed: true });
            return;
        }
        if (stored) {
            show(stored.edition, { delayed: true });
            return;
        }
        if (refresh && shown.current !== null) {
            setState((s) => ({ ...s, loadError: failure, loading: false, refreshing: false }));
            return;
        }
        show(await loadOffline(), { usingMock: true, loadError: failure });
    }, []);

    useEffect(() => {
        const loads = generation.current;
        void load(false);
        const reload = () => void load(true);
        const onVisibility = () => {
            if (document.visibilityState === 'visible') reload();
        };
        window.addEventListener('focus', reload);
        document.addEventListener('visibilitychange', onVisibility);
        return () => {
            loads.value++;
            window.removeEventListener('focus', reload);
            document.removeEventListener('visibilitychange', onVisibility);
        };
    }, [load]);

    return { ...state, reload: useCallback(() => void load(true), [load]) };
}
