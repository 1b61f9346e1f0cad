import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
    DAY_MS,
    failing,
    sampleCatalog,
    storeCatalogCache,
    stubFetch,
} from '../../test/catalogFixtures';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { useCatalogStore } from './catalogStore';
import { clearCatalogIndex, getCatalogIndex } from './catalogIndex';
import { forgetLoadedCatalog, getLoadedCatalog } from './catalogService';
import { CATEGORY_CACHE_KEY, readCategoryCache } from './categoryCache';

const store = () => useCatalogStore.getState();
const ids = () => store().categoryNodes.map((n) => n.id);

const cloudNode = (id: string, level = 1, parentId: string | null = null) => ({
    id,
    name: id,
    icon: '',
    sortOrder: 10,
    type: 'service',
    parentId,
    level,
    slug: null,
});

function storeCategoryCache(items: unknown[], source: string) {
    localStorage.setItem(CATEGORY_CACHE_KEY, JSON.stringify({ savedAt: 1, items, source }));
}

let shell: FakeShell;

beforeEach(() => {
    localStorage.clear();
    forgetLoadedCatalog();
    clearCatalogIndex();
    useCatalogStore.setState(useCatalogStore.getInitialState());
    shell = installFakeShell();
    vi.spyOn(console, 'info').mockImplementation(() => undefined);
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
    shell.uninstall();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
});

describe('the start-up load', () => {
    it('starts from the seed of 12 service categories', () => {
        expect(store()).toMatchObject({
            categoriesSource: 'seed',
            catalogVersion: null,
            categories: [],
            categoriesLoading: false,
        });
        expect(ids()).toHaveLength(12);
        expect(store().categoryNodes[11]).toEqual({
            id: 'svc-infra',
            name: '基础设施',
            icon: 'cloud',
            sortOrder: 120,
            type: 'service',
            parentId: null,
            level: 1,
            slug: null,
        });
    });

    it('applies a fresh cached catalogue before any request', async () => {
        storeCatalogCache(sampleCatalog('cached'), 6 * DAY_MS);
        const requests = stubFetch(failing);

        const loading = store().hydrateNavCatalog();
        expect(store()).toMatchObject({ categoriesSource: 'catalog', catalogVersion: 'cached' });
        expect(ids()).toHaveLength(10);
        // Pickers get the level-3 nodes, by order (all 10 here), then id.
        expect(store().categories.map((n) => n.id)).toEqual([
            'design__a__g',
            'design__b__g',
            'dev__a__g',
            'dev__b__g',
        ]);
        await loading;

        expect(requests).toHaveLength(0);
        expect(shell.calls).toEqual([]);
        expect(getCatalogIndex().websites).toHaveLength(4);
        expect(console.info).toHaveBeenCalledWith(
            '[navStore] hydrateNavCatalog: 同步命中 catalog 缓存 10 节点；version=cached',
        );
    });

    it('applies a downloaded catalogue and stores its nodes as the category cache', async () => {
        stubFetch(() => Response.json(sampleCatalog('net')));
        await store().hydrateNavCatalog();

        expect(store()).toMatchObject({
            categoriesSource: 'catalog',
            catalogVersion: 'net',
            categoriesLoading: false,
        });
        expect(readCategoryCache()).toMatchObject({ source: 'catalog' });
        expect(readCategoryCache()?.items).toHaveLength(10);
        expect(shell.calls).toEqual([]);
    });

    it('without a catalogue, category nodes stored from a catalogue are used as they are', async () => {
        stubFetch(failing);
        storeCategoryCache(
            [cloudNode('svc-dev'), { id: 'x', level: '2', sortOrder: 'n' }],
            'catalog',
        );
        await store().hydrateNavCatalog();

        expect(store().categoriesSource).toBe('cache');
        expect(store().categoryNodes[1]).toEqual({
            id: 'x',
            name: '',
            icon: '',
            sortOrder: 0,
            type: 'professional',
            parentId: null,
            level: 2,
            slug: null,
        });
        expect(shell.calls).toEqual([]);
    });

    it('cloud nodes with a level-1 service function of their own count like a catalogue', async () => {
        stubFetch(failing);
        storeCategoryCache([cloudNode('dev'), cloudNode('svc-ops')], 'cloud');
        await store().hydrateNavCatalog();
        expect([store().categoriesSource, ...ids()]).toEqual(['cache', 'dev', 'svc-ops']);
        expect(shell.calls).toEqual([]);
    });

    it('cloud nodes of the seed only are shown, then refreshed from the cloud', async () => {
        stubFetch(failing);
        storeCategoryCache([cloudNode('svc-dev')], 'cloud');
        let shownBeforeCloud: string[] = [];
        shell.handle('list_website_categories', () => {
            shownBeforeCloud = ids();
            return { items: [cloudNode('dev'), cloudNode('dev__web', 2, 'dev')] };
        });

        await store().hydrateNavCatalog();

        expect(shownBeforeCloud).toEqual(['svc-dev']);
        expect(store()).toMatchObject({ categoriesSource: 'cloud', catalogVersion: null });
        expect(ids()).toEqual(['dev', 'dev__web']);
        expect(readCategoryCache()).toMatchObject({ source: 'cloud', items: [{ id: 'dev' }, {}] });
        expect(console.info).toHaveBeenCalledWith('[navStore] 云端分类已写入', 2, 1);
    });

    it.each([
        ['an empty cloud list', () => ({ items: [] })],
        ['a failing cloud', () => Promise.reject('缺少环境变量 CLOUDBASE_APIKEY')],
    ])('with nothing stored and %s, the seed stays', async (_name, answer) => {
        stubFetch(() => new Response('', { status: 500 }));
        shell.handle('list_website_categories', answer);
        await store().hydrateNavCatalog();

        expect(shell.commands()).toEqual(['list_website_categories']);
        expect(store()).toMatchObject({ categoriesSource: 'seed', categoriesLoading: false });
        expect(ids()).toHaveLength(12);
        expect(localStorage.getItem(CATEGORY_CACHE_KEY)).toBeNull();
    });
});

describe('refreshCategoriesFromCloud', () => {
    it('an empty cloud answer leaves the previous nodes', async () => {
        useCatalogStore.setState({ categoriesSource: 'cloud' });
        shell.answer('list_website_categories', {
            items: [cloudNode('a'), cloudNode('a__b', 2, 'a')],
        });
        await store().refreshCategoriesFromCloud();
        expect(ids()).toEqual(['a', 'a__b']);

        shell.answer('list_website_categories', { items: [] });
        await store().refreshCategoriesFromCloud();
        expect(ids()).toEqual(['a', 'a__b']);
        expect(console.warn).toHaveBeenCalledWith(
            '[navStore] 云端分类为空 → 断在 PostgREST/密钥或表无数据。',
            expect.any(String),
            [],
        );
    });

    it('is skipped while a catalogue is in use', async () => {
        stubFetch(() => Response.json(sampleCatalog()));
        await store().hydrateNavCatalog();
        await store().refreshCategoriesFromCloud();
        expect(shell.calls).toEqual([]);
        expect(store().categoriesSource).toBe('catalog');
    });
});

describe('checkCatalogUpdate', () => {
    it('fetches at once, even with a fresh cache, and applies the new catalogue', async () => {
        storeCatalogCache(sampleCatalog('old'), DAY_MS);
        stubFetch(() => Response.json(sampleCatalog('new')));
        await store().hydrateNavCatalog();

        await expect(store().checkCatalogUpdate()).resolves.toEqual({
            version: 'new',
            updatedAt: '2025-02-01',
        });
        expect(store()).toMatchObject({ catalogVersion: 'new', categoriesLoading: false });
        expect(getLoadedCatalog()?.version).toBe('new');
    });

    it('a failure keeps the nodes and rejects', async () => {
        stubFetch(() => Response.json({ version: 'x', updatedAt: 'y', categories: [] }));
        const before = store().categoryNodes;
        await expect(store().checkCatalogUpdate()).rejects.toThrow('catalog 结构无效');
        expect(store().categoryNodes).toBe(before);
        expect(store().categoriesLoading).toBe(false);
    });
});

it('setBookmarks replaces the list', () => {
    store().setBookmarks([{ url: 'https://a.example' }]);
    expect(store().bookmarks).toEqual([{ url: 'https://a.example' }]);
});
