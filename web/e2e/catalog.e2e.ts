import type { Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type {} from './support/harnessApi';
import { sampleCatalog } from '../test/catalogFixtures';
import { launchChromium, type Chromium } from './support/chromium';
import { buildFakeShellScript } from './support/fakeShellScript';
import { serveHarness, type HarnessSite } from './support/harnessBuild';
import type { RouteReply } from './support/staticServer';

const DAY_MS = 86_400_000;
const json = (value: unknown): RouteReply => ({
    status: 200,
    body: JSON.stringify(value),
    headers: { 'content-type': 'application/json' },
});

describe('the website catalogue from a loopback web site', () => {
    let site: HarnessSite;
    let browser: Chromium;
    let shellScript: string;
    let reply: RouteReply;

    beforeAll(async () => {
        shellScript = await buildFakeShellScript();
        site = await serveHarness({ '/catalog.json': () => reply });
        browser = await launchChromium();
    });

    afterAll(async () => {
        await browser?.close();
        await site?.close();
    });

    beforeEach(() => {
        site.server.routed.length = 0;
    });

    async function openHarness(): Promise<Page> {
        const page = await browser.context.newPage();
        await page.addInitScript({ content: shellScript });
        await page.goto(site.server.url);
        await page.waitForFunction(() => window.__zemloHarness !== undefined);
        await page.evaluate(() => localStorage.clear());
        return page;
    }

    async function reopen(page: Page) {
        await page.reload();
        await page.waitForFunction(() => window.__zemloHarness !== undefined);
    }

    const storeCache = (page: Page, version: string, ageMs: number) =>
        page.evaluate(
            ({ catalog, ageMs }) => {
                const fetchedAt = Date.now() - ageMs;
                localStorage.setItem('zemlo-catalog-v1', JSON.stringify({ catalog, fetchedAt }));
                return fetchedAt;
            },
            { catalog: sampleCatalog(version), ageMs },
        );

    const cached = (page: Page) =>
        page.evaluate(() => JSON.parse(localStorage.getItem('zemlo-catalog-v1') ?? 'null'));

    it('fetches a valid catalogue once, keeps it, and applies it from the cache on the next start', async () => {
        reply = json(sampleCatalog('v1'));
        const page = await openHarness();

        const before = Date.now();
        expect(await page.evaluate(() => window.__zemloHarness!.loadCatalog())).toEqual({
            source: 'network',
            version: 'v1',
        });
        expect(site.server.routed).toHaveLength(1);
        expect(site.server.routed[0]!.headers.accept).toBe('application/json');
        const stored = await cached(page);
        expect(stored.catalog).toEqual(sampleCatalog('v1'));
        expect(stored.fetchedAt).toBeGreaterThanOrEqual(before - 1_000);

        await reopen(page);
        const atOnce = await page.evaluate(() => window.__zemloHarness!.startCatalog());
        expect(atOnce).toMatchObject({
            categoriesSource: 'catalog',
            catalogVersion: 'v1',
            nodeCount: 10,
            websiteCount: 4,
        });
        expect(await page.evaluate(() => window.__zemloHarness!.catalogLoaded())).toMatchObject({
            categoriesSource: 'catalog',
            categoriesLoading: false,
        });
        expect(site.server.routed).toHaveLength(1);
        await page.close();
    });

    it('rejects "categories: []" and keeps the stored catalogue', async () => {
        reply = json({ ...sampleCatalog('empty'), categories: [] });
        const page = await openHarness();
        const fetchedAt = await storeCache(page, 'old', 8 * DAY_MS);

        expect(await page.evaluate(() => window.__zemloHarness!.fetchCatalog())).toEqual({
            ok: false,
            message: 'catalog 结构无效',
        });
        expect(await page.evaluate(() => window.__zemloHarness!.loadCatalog())).toEqual({
            source: 'cache',
            version: 'old',
        });
        expect(await cached(page)).toEqual({ catalog: sampleCatalog('old'), fetchedAt });
        expect(site.server.routed).toHaveLength(2);
        await page.close();
    });

    it('on HTTP 500 uses a 6-day-old cache without asking and an 8-day-old one after asking', async () => {
        reply = { status: 500, body: 'down' };
        const page = await openHarness();
        expect(await page.evaluate(() => window.__zemloHarness!.fetchCatalog())).toEqual({
            ok: false,
            message: 'catalog HTTP 500',
        });

        await storeCache(page, 'six-days', 6 * DAY_MS);
        expect(await page.evaluate(() => window.__zemloHarness!.loadCatalog())).toEqual({
            source: 'cache',
            version: 'six-days',
        });
        expect(site.server.routed).toHaveLength(1);

        await storeCache(page, 'eight-days', 8 * DAY_MS);
        expect(await page.evaluate(() => window.__zemloHarness!.loadCatalog())).toEqual({
            source: 'cache',
            version: 'eight-days',
        });
        expect(site.server.routed).toHaveLength(2);
        await page.close();
    });

    it('falls back to the built-in seed with neither catalogue, cache nor cloud', async () => {
        reply = { status: 500, body: 'down' };
        const page = await openHarness();
        await reopen(page);

        await page.evaluate(() => window.__zemloHarness!.startCatalog());
        expect(await page.evaluate(() => window.__zemloHarness!.catalogLoaded())).toEqual({
            categoriesSource: 'seed',
            catalogVersion: null,
            nodeCount: 12,
            websiteCount: 0,
            categoriesLoading: false,
        });
        expect(await page.evaluate(() => window.__fakeShell!.commands())).toEqual([
            'list_website_categories',
        ]);
        await page.close();
    });
});
