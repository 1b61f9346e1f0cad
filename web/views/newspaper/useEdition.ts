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

const sameEdition = (a: NewspaperEdition, b: NewspaperEdition) => a === b || JSON.stringify(a) === JSON.stringify(b);

const errorMessage = (reason: unknown) =>
    reason instanceof Error && reason.message.trim() !== '' ? reason.message : EDITION_FAILED;

type Shown = Omit<EditionState, 'edition' | 'loading' | 'refreshing'> & { edition: NewspaperEdition };

const marked = (
    edition: NewspaperEdition,
    marks: { delayed?: boolean; usingMock?: boolean; fromLiveFeed?: boolean; loadError?: string | null },
): Shown => ({
    edition,
    delayed: marks.delayed ?? false,
    usingMock: marks.usingMock ?? false,
    fromLiveFeed: marks.fromLiveFeed ?? false,
    loadError: marks.loadError ?? null,
});

/**
 * The edition a load arrives at, or the failure when no source gave one (the caller decides
 * between the offline edition and the one it shows). Null once `current` says the load was
 * overtaken.
 */
async function fetchEdition(current: () => boolean): Promise<Shown | { failure: string | null } | null> {
    if (!isDesktopShell()) return marked(await loadOffline(), { usingMock: true });
    const day = shanghaiToday();
    let stored: { edition: NewspaperEdition; delayed: boolean } | null = null;
    let failure: string | null = null;
    try {
        const answer = await invokeGetNewspaperEdition();
        stored = { edition: readStoredEdition(answer?.edition), delayed: answer?.delayed === true };
    } catch (reason) {
        failure = errorMessage(reason);
    }
    if (!current()) return null;
    if (stored && !isEditionStale(stored.edition.editionDate)) {
        return marked(stored.edition, { delayed: stored.delayed });
    }
    let live: NewspaperEdition | null = null;
    try {
        live = await composeLiveEdition(day);
    } catch {
        // a failed composition falls back below
    }
    if (!current()) return null;
    if (live && hasContent(live)) return marked(live, { fromLiveFeed: true });
    if (stored) return marked(stored.edition, { delayed: true });
    return { failure };
}

// The latest edition from the cloud, kept for the page's life: the panel opens on it at once
// and loads again behind it, instead of opening on a wait for the network.
let kept: Shown | null = null;
let preloading: Promise<void> | null = null;

function keptEdition(): Shown | null {
    return kept !== null && !isEditionStale(kept.edition.editionDate) ? kept : null;
}

function keep(shown: Shown): void {
    if (!shown.usingMock) kept = shown;
}

/** Loads the edition ahead of the panel's first opening, once in the page's life. */
export function preloadEdition(): Promise<void> {
    if (!isDesktopShell()) return Promise.resolve();
    preloading ??= (async () => {
        const before = kept;
        const outcome = await fetchEdition(() => true);
        // An edition the panel got meanwhile is newer.
        if (outcome !== null && 'edition' in outcome && kept === before) keep(outcome);
    })();
    return preloading;
}

export function forgetKeptEdition(): void {
    kept = null;
    preloading = null;
}

const LOADING: EditionState = {
    edition: null,
    delayed: false,
    usingMock: false,
    fromLiveFeed: false,
    loadError: null,
    loading: true,
    refreshing: false,
};

/** Loads the edition to show; only the latest of overlapping loads changes the state. */
export function useEdition(): EditionState & { reload(): void } {
    const [state, setState] = useState<EditionState>(() => {
        const ready = keptEdition();
        return ready === null ? LOADING : { ...ready, loading: false, refreshing: false };
    });
    const generation = useRef({ value: 0 });
    const shown = useRef<NewspaperEdition | null>(state.edition);

    const load = useCallback(async (refresh: boolean) => {
        const gen = ++generation.current.value;
        const current = () => gen === generation.current.value;
        setState((s) => ({
            ...s,
            loadError: null,
            ...(refresh && s.edition !== null ? { refreshing: true } : { loading: true }),
        }));
        const show = (next: Shown) => {
            if (!current()) return;
            // The same paper again keeps its object, so the list is not drawn anew.
            const before = shown.current;
            const edition = before !== null && sameEdition(before, next.edition) ? before : next.edition;
            shown.current = edition;
            keep({ ...next, edition });
            setState({ ...next, edition, loading: false, refreshing: false });
        };

        const outcome = await fetchEdition(current);
        if (outcome === null) return;
        if ('edition' in outcome) {
            show(outcome);
            return;
        }
        if (refresh && shown.current !== null) {
            if (current()) setState((s) => ({ ...s, loadError: outcome.failure, loading: false, refreshing: false }));
            return;
        }
        show(marked(await loadOffline(), { usingMock: true, loadError: outcome.failure }));
    }, []);

    useEffect(() => {
        const loads = generation.current;
        // Opening on a kept edition loads like a reload: a failure keeps what shows.
        void load(shown.current !== null);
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
