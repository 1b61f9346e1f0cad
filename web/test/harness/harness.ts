// A page for the browser tests: the shared stores and services of the real page, driven
// from the test through `window.__zemloHarness`. Built only by the browser tests.
import type { HarnessApi, HarnessCatalog } from '../../e2e/support/harnessApi';
import { getCatalogIndex } from '../../core/catalog/catalogIndex';
import { fetchWebCatalog, loadWebCatalog } from '../../core/catalog/catalogService';
import { useCatalogStore } from '../../core/catalog/catalogStore';
import { useWorkStore, workSaved } from '../../core/work/workStore';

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
    createCountdown: (uid, title, targetDate) =>
        work().enqueueCreateCountdown({ uid, title, targetDate, category: 'life' }),
    flush: () => work().flushOutbox(),
    saved: workSaved,
    work: () => {
        const { uid, memosTodo, countdowns, outbox } = work();
        return { uid, memosTodo, countdowns, outbox };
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
};

window.__zemloHarness = api;
