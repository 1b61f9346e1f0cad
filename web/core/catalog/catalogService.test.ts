import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { readCatalogCache } from './catalogCache';
import {
    fetchWebCatalog,
    forgetLoadedCatalog,
    getCatalogInfo,
    getLoadedCatalog,
    loadWebCatalog,
} from './catalogService';
import {
    DAY_MS,
    failing,
    sampleCatalog,
    storeCatalogCache,
    stubFetch,
} from '../../test/catalogFixtures';

beforeEach(() => {
    localStorage.clear();
    forgetLoadedCatalog();
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
});

describe('fetchWebCatalog', () => {
    it('asks the web site for JSON and gives the document', async () => {
        const requests = stubFetch(() => Response.json(sampleCatalog()));
        await expect(fetchWebCatalog()).resolves.toEqual(sampleCatalog());
        expect(requests).toEqual([
            { url: 'https://zemlo.example/catalog.json', accept: 'application/json' },
        ]);
    });

    it.each([
        ['HTTP 500', () => new Response('oops', { status: 500 }), 'catalog HTTP 500'],
        ['HTTP 404', () => new Response('', { status: 404 }), 'catalog HTTP 404'],
        [
            'no categories',
            () => Response.json({ ...sampleCatalog(), categories: [] }),
            'catalog 结构无效',
        ],
        [
            'a version that is no text',
            () => Response.json({ ...sampleCatalog(), version: 2 }),
            'catalog 结构无效',
        ],
        ['a list', () => Response.json([sampleCatalog()]), 'catalog 结构无效'],
        ['a body that is not JSON', () => new Response('<html>'), 'catalog 结构无效'],
    ])('fails on %s', async (_name, reply, message) => {
        stubFetch(reply);
        await expect(fetchWebCatalog()).rejects.toThrow(new Error(message));
    });
});

describe('loadWebCatalog and the 7-day cache', () => {
    it('uses a catalogue fetched 6 days ago without a request', async () => {
        storeCatalogCache(sampleCatalog('cached'), 6 * DAY_MS);
        const requests = stubFetch(() => Response.json(sampleCatalog('new')));

        const result = await loadWebCatalog();

        expect(result).toEqual({ catalog: sampleCatalog('cached'), source: 'cache' });
        expect(requests).toHaveLength(0);
        expect(getLoadedCatalog()?.version).toBe('cached');
    });

    it('fetches again after 8 days and stores the new one with the current time', async () => {
        storeCatalogCache(sampleCatalog('cached'), 8 * DAY_MS);
        const requests = stubFetch(() => Response.json(sampleCatalog('new')));

        const result = await loadWebCatalog();

        expect(result).toEqual({ catalog: sampleCatalog('new'), source: 'network' });
        expect(requests).toHaveLength(1);
        const cache = readCatalogCache();
        expect(cache?.catalog.version).toBe('new');
        expect(Date.now() - cache!.fetchedAt).toBeLessThan(1_000);
        expect(getCatalogInfo()).toMatchObject({ version: 'new', source: 'network' });
    });

    it('keeps using the 8-day-old catalogue when the request fails', async () => {
        storeCatalogCache(sampleCatalog('cached'), 8 * DAY_MS);
        stubFetch(failing);

        expect(await loadWebCatalog()).toEqual({
            catalog: sampleCatalog('cached'),
            source: 'cache',
        });
        expect(console.warn).toHaveBeenCalledWith(
            '[catalogService] 拉取失败，尝试缓存',
            expect.any(TypeError),
        );
    });

    it.each([
        ['the answer', () => new Promise<Response>(() => undefined)],
        [
            'the body',
            () =>
                new Response(
                    new ReadableStream({
                        start(controller) {
                            controller.enqueue(new TextEncoder().encode('{"version":'));
                        },
                    }),
                ),
        ],
    ])('a server that stalls %s is given up after 15 s for the stale catalogue', async (_name, stall) => {
        vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
        try {
            storeCatalogCache(sampleCatalog('cached'), 8 * DAY_MS);
            vi.stubGlobal('fetch', async (_url: string, init: RequestInit) => {
                const signal = init.signal!;
                const reply = await Promise.race([
                    stall(),
                    new Promise<never>((_resolve, reject) =>
                        signal.addEventListener('abort', () => reject(signal.reason)),
                    ),
                ]);
                // A real body stops with the request's signal as well.
                const body = reply.body!.pipeThrough(new TransformStream(), { signal });
                return new Response(body, { status: reply.status });
            });
            let settled = false;
            const loading = loadWebCatalog().finally(() => (settled = true));

            await vi.advanceTimersByTimeAsync(14_999);
            expect(settled).toBe(false);
            await vi.advanceTimersByTimeAsync(1);
            expect(await loading).toEqual({ catalog: sampleCatalog('cached'), source: 'cache' });
            expect(console.warn).toHaveBeenCalledWith(
                '[catalogService] 拉取失败，尝试缓存',
                new Error('catalog 请求超时'),
            );
        } finally {
            vi.useRealTimers();
        }
    });

    it('an invalid catalogue does not replace the cache', async () => {
        storeCatalogCache(sampleCatalog('cached'), 8 * DAY_MS);
        stubFetch(() => Response.json({ ...sampleCatalog('bad'), categories: [] }));

        expect((await loadWebCatalog())?.catalog.version).toBe('cached');
        expect(readCatalogCache()?.catalog.version).toBe('cached');
    });

    it('gives null with neither a catalogue nor a cache', async () => {
        stubFetch(() => new Response('', { status: 500 }));
        expect(await loadWebCatalog()).toBeNull();
        expect(getCatalogInfo()).toEqual({
            version: null,
            updatedAt: null,
            fetchedAt: null,
            source: 'none',
        });
    });

    it.each([
        ['text that is not JSON', 'nope'],
        [
            'a catalogue without categories',
            JSON.stringify({
                catalog: { version: 'v', updatedAt: 'u', categories: [] },
                fetchedAt: 1,
            }),
        ],
        [
            'fetchedAt that is no number',
            JSON.stringify({ catalog: sampleCatalog(), fetchedAt: '1' }),
        ],
    ])('a cache holding %s counts as absent', async (_name, stored) => {
        localStorage.setItem('zemlo-catalog-v1', stored);
        expect(readCatalogCache()).toBeNull();
        expect(getCatalogInfo().source).toBe('none');
    });

    it('describes a cached catalogue before one is loaded', () => {
        const fetchedAt = storeCatalogCache(sampleCatalog('cached'), DAY_MS);
        expect(getCatalogInfo()).toEqual({
            version: 'cached',
            updatedAt: '2025-02-01',
            fetchedAt,
            source: 'cache',
        });
    });
});
