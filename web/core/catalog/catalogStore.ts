import { create } from 'zustand';
import { invokeListWebsiteCategories } from '../commands/listWebsiteCategories';
import type { Bookmark, WebsiteCategoryItem } from '../commands/types';
import { isFresh, readCatalogCache } from './catalogCache';
import { buildCatalogIndex, clearCatalogIndex } from './catalogIndex';
import {
    downloadWebCatalog,
    getLoadedCatalog,
    loadWebCatalog,
    rememberLoadedCatalog,
} from './catalogService';
import { readCategoryCache, writeCategoryCache } from './categoryCache';
import {
    buildCategoryIndex,
    normaliseCategoryNodes,
    pickerCategories,
    type CategoryIndex,
} from './categoryIndex';
import { flattenCatalog } from './flatten';
import { defaultServiceCategories } from './seed';
import type { WebCatalog } from './types';

export type CategoriesSource = 'seed' | 'catalog' | 'cache' | 'cloud';

const REST_KEY_HINT = '请检查 .env 里的 CLOUDBASE_APIKEY（PostgREST 只读密钥）';

export interface CatalogState {
    /** For pickers: the level-3 nodes (all nodes when the tree has no levels). */
    categories: WebsiteCategoryItem[];
    categoryNodes: WebsiteCategoryItem[];
    categoryIndex: CategoryIndex;
    categoriesSource: CategoriesSource;
    catalogVersion: string | null;
    categoriesLoading: boolean;
    bookmarks: Bookmark[];

    /** Applies a fresh cached catalogue at once; the returned promise ends the background load. */
    hydrateNavCatalog(): Promise<void>;
    refreshCategoriesFromCloud(): Promise<void>;
    checkCatalogUpdate(): Promise<{ version: string; updatedAt: string }>;
    setBookmarks(bookmarks: Bookmark[]): void;
}

function nodeState(nodes: WebsiteCategoryItem[], source: CategoriesSource) {
    return {
        categoryNodes: nodes,
        categoryIndex: buildCategoryIndex(nodes),
        categories: pickerCategories(nodes),
        categoriesSource: source,
    };
}

const seedNodes = defaultServiceCategories();

export const useCatalogStore = create<CatalogState>()((set, get) => {
    function applyNodes(nodes: WebsiteCategoryItem[], source: CategoriesSource): void {
        if (source === 'catalog' || source === 'cloud') writeCategoryCache(nodes, source);
        set(nodeState(nodes, source));
    }

    function applyCatalog(catalog: WebCatalog): number {
        const { nodes, websites } = flattenCatalog(catalog);
        buildCatalogIndex(websites, nodes);
        applyNodes(nodes, 'catalog');
        set({ catalogVersion: catalog.version });
        return nodes.length;
    }

    // Steps after the catalogue could not be had: the stored nodes, else the seed with the cloud.
    async function fallBack(): Promise<void> {
        const cache = readCategoryCache();
        const cachedNodes = cache ? normaliseCategoryNodes(cache.items) : [];
        const fromCatalog =
            cache?.source === 'catalog' ||
            cachedNodes.some(
                (n) => n.level === 1 && n.type === 'service' && !n.id.startsWith('svc-'),
            );
        if (cachedNodes.length > 0 && fromCatalog) {
            applyNodes(cachedNodes, 'cache');
            console.info('[navStore] hydrateNavCatalog: 命中 catalog 分类缓存', cachedNodes.length);
            set({ categoriesLoading: false });
            return;
        }
        console.info('[navStore] hydrateNavCatalog: catalog 不可用，回退云端/seed');
        clearCatalogIndex();
        if (cachedNodes.length > 0) applyNodes(cachedNodes, 'cache');
        else applyNodes(seedNodes, 'seed');
        set({ catalogVersion: null });
        await get().refreshCategoriesFromCloud();
    }

    return {
        ...nodeState(seedNodes, 'seed'),
        catalogVersion: null,
        categoriesLoading: false,
        bookmarks: [],

        hydrateNavCatalog() {
            const cached = readCatalogCache();
            if (cached && isFresh(cached)) {
                rememberLoadedCatalog(cached.catalog, cached.fetchedAt, 'cache');
                const count = applyCatalog(cached.catalog);
                console.info(
                    `[navStore] hydrateNavCatalog: 同步命中 catalog 缓存 ${count} 节点；version=${cached.catalog.version}`,
                );
            }
            return (async () => {
                set({ categoriesLoading: true });
                try {
                    const result = await loadWebCatalog();
                    if (result) {
                        const count = applyCatalog(result.catalog);
                        console.info(
                            `[navStore] hydrateNavCatalog: 已应用 Web catalog ${count} 节点；version=${result.catalog.version}`,
                        );
                        set({ categoriesLoading: false });
                        return;
                    }
                } catch (error) {
                    console.warn('[navStore] loadCatalog 失败', error);
                }
                await fallBack();
            })();
        },

        async refreshCategoriesFromCloud() {
            if (get().categoriesSource === 'catalog' || getLoadedCatalog() !== null) {
                set({ categoriesLoading: false });
                return;
            }
            set({ categoriesLoading: true });
            try {
                const answer = await invokeListWebsiteCategories();
                const items = normaliseCategoryNodes(answer);
                if (items.length === 0) {
                    console.warn(
                        '[navStore] 云端分类为空 → 断在 PostgREST/密钥或表无数据。',
                        REST_KEY_HINT,
                        answer,
                    );
                } else {
                    clearCatalogIndex();
                    applyNodes(items, 'cloud');
                    set({ catalogVersion: null });
                    const roots = get().categoryIndex.childrenByParent.get('')?.length ?? 0;
                    console.info('[navStore] 云端分类已写入', items.length, roots);
                }
            } catch (error) {
                console.warn(
                    '[navStore] 拉取 website_categories 失败 → 断在云端/密钥。',
                    REST_KEY_HINT,
                    error,
                );
                if (get().categories.length === 0) applyNodes(seedNodes, 'seed');
            } finally {
                set({ categoriesLoading: false });
            }
        },

        async checkCatalogUpdate() {
            set({ categoriesLoading: true });
            try {
                const catalog = await downloadWebCatalog();
                applyCatalog(catalog);
                return { version: catalog.version, updatedAt: catalog.updatedAt };
            } finally {
                set({ categoriesLoading: false });
            }
        },

        setBookmarks(bookmarks) {
            set({ bookmarks });
        },
    };
});
