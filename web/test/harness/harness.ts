// A page for the browser tests: the shared stores and services of the real page, driven
// from the test through `window.__zemloHarness`. Built only by the browser tests.
import type { HarnessApi, HarnessCatalog } from '../../e2e/support/harnessApi';
import { getCatalogIndex } from '../../core/catalog/catalogIndex';
import { fetchWebCatalog, loadWebCatalog } from '../../core/catalog/catalogService';
import { useCatalogStore } from '../../core/catalog/catalogStore';
import { useWorkStore, workSaved } from '../../core/work/workStore';
import { renderMarkdown } from './markdown';

const work = () => useWorkStore.getState();
let catalogLoad: Promise<void> = Promise.resolve();

function catalogState(): HarnessCatalog {
    const state = useCatalogStore.getState();
    return {
        categoriesSource: state.categoriesSource,
        catalogVersion: state.catalogVersion,
        nodeCount: state.categoryNodes.length,
        websiteCount: getCatalogIndex().websites.length,
        categoriesLoading: state.categoriesLoading,
    };
}

const api: HarnessApi = {
    hydrate: (uid) => void work().hydrate(uid),
    createTodo: (uid, content) => work().enqueueCreateMemo({ uid, kind: 'todo', content }),
    updateTodo: (uid, id, changes) => work().enqueueUpdateMemo(uid, 'todo', id, changes),
    deleteTodo: (uid, id) => work().enqueueDeleteMemo(uid, 'todo', id),
    createNote: (uid, content) => work().enqueueCreateMemo({ uid, kind: 'note', content }),
    createCountdown: (uid, title, targetDate, rule) =>
        work().enqueueCreateCountdown({ uid, title, targetDate, category: 'life', rule }),
    updateCountdown: (uid, id, changes) => work().enqueueUpdateCountdown(uid, id, changes),
    createGoal: (uid, title, keyResults) => work().enqueueCreateGoal({ uid, title, keyResults }),
    updateGoal: (uid, id, changes) => work().enqueueUpdateGoal(uid, id, changes),
    createReview: (uid, periodStart, periodEnd, content) =>
        work().enqueueCreateReview({ uid, periodType: 'week', periodStart, periodEnd, content }),
    updateReview: (uid, id, changes) => work().enqueueUpdateReview(uid, id, changes),
    flush: () => work().flushOutbox(),
    syncMemos: (uid, kind) => work().syncMemos(uid, kind),
    syncCountdowns: (uid) => work().syncCountdowns(uid),
    saved: workSaved,
    work: () => {
        const { uid, memosTodo, memosNote, countdowns, goals, reviews, outbox } = work();
        return { uid, memosTodo, memosNote, countdowns, goals, reviews, outbox };
    },
    fetchCatalog: () =>
        fetchWebCatalog().then(
            (catalog) => ({ ok: true as const, version: catalog.version }),
            (error: Error) => ({ ok: false as const, message: error.message }),
        ),
    loadCatalog: async () => {
        const loaded = await loadWebCatalog();
        return loaded && { source: loaded.source, version: loaded.catalog.version };
    },
    startCatalog: () => {
        catalogLoad = useCatalogStore.getState().hydrateNavCatalog();
        return catalogState();
    },
    catalogLoaded: async () => {
        await catalogLoad;
        return catalogState();
    },
    renderMarkdown,
};

window.__zemloHarness = api;
