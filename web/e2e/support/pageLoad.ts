import { gzipSync } from 'node:zlib';
import type { BrowserContext } from 'playwright-core';

/** What the empty bar needs before it shows, measured in one navigation. */
export interface PageLoad {
    /** Scripts and style sheets the page loaded, each with its gzip size in bytes and whether
     * it was asked for before the page's own render of the bar. */
    files: { url: string; kind: 'js' | 'css'; gzipBytes: number; beforeRender?: boolean }[];
    jsGzipBytes: number;
    cssGzipBytes: number;
    /** Milliseconds from navigation start until the bar's pixels are first painted: the pill
     * is in the document and the page has painted. */
    barRenderMs: number;
    /** Milliseconds from navigation start until the page's script has rendered the pill itself. */
    barLiveMs: number;
    /** Milliseconds from navigation start to the first contentful paint. */
    firstPaintMs: number;
}

/** The budget of what the empty bar asks for before the page renders it. */
export const INITIAL_DOWNLOAD_BUDGET_BYTES = 110 * 1024;

/** Gzip bytes of the files asked for before the page's own render of the bar; what is loaded
 * ahead of use after that render does not count. */
export function initialDownloadBytes(load: PageLoad): number {
    return load.files.filter((file) => file.beforeRender).reduce((sum, file) => sum + file.gzipBytes, 0);
}

declare global {
    interface Window {
        __barInDocumentAt?: number;
        __barLiveAt?: number;
    }
}

// The page file carries a first frame of the bar without component names; the page's own render
// replaces it with the named pill.
function watchForBar() {
    const observer = new MutationObserver(() => {
        if (!document.querySelector('[data-zemlo-bar]')) return;
        window.__barInDocumentAt ??= performance.now();
        if (document.querySelector('[data-component="NAV-001"]')) {
            window.__barLiveAt = performance.now();
            observer.disconnect();
        }
    });
    observer.observe(document, { childList: true, subtree: true });
}

function kindOf(url: string): 'js' | 'css' | null {
    const path = new URL(url).pathname;
    if (path.endsWith('.js') || path.endsWith('.mjs')) return 'js';
    if (path.endsWith('.css')) return 'css';
    return null;
}

/** Opens `url` in a fresh page with the fake shell and measures the bar's start. */
export async function measureBarLoad(
    context: BrowserContext,
    url: string,
    shellScript: string,
): Promise<PageLoad> {
    const page = await context.newPage();
    try {
        const bodies: Promise<PageLoad['files'][number] | null>[] = [];
        page.on('response', (response) => {
            const kind = kindOf(response.url());
            if (kind === null) return;
            bodies.push(
                response.body().then(
                    (body) => ({ url: response.url(), kind, gzipBytes: gzipSync(body).length }),
                    () => null,
                ),
            );
        });
        // Outside services never answer in tests; the catalogue request ends at once.
        await page.route('**/catalog.json', (route) => route.fulfill({ status: 503 }));
        await page.addInitScript({ content: shellScript });
        await page.addInitScript(watchForBar);
        await page.goto(url, { waitUntil: 'load' });
        await page.waitForFunction(() => window.__barLiveAt !== undefined);
        await page.waitForLoadState('networkidle');
        const timings = await page.evaluate(() => ({
            barInDocumentMs: window.__barInDocumentAt!,
            barLiveMs: window.__barLiveAt!,
            firstPaintMs:
                performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? NaN,
            requested: performance
                .getEntriesByType('resource')
                .map((e) => [e.name, e.startTime] as const),
        }));
        const requestedAt = new Map(timings.requested);
        const files = (await Promise.all(bodies))
            .filter((f) => f !== null)
            .map((f) => ({
                ...f,
                beforeRender: (requestedAt.get(f.url) ?? 0) <= timings.barLiveMs,
            }));
        const total = (kind: 'js' | 'css') =>
            files.filter((f) => f.kind === kind).reduce((sum, f) => sum + f.gzipBytes, 0);
        return {
            files,
            jsGzipBytes: total('js'),
            cssGzipBytes: total('css'),
            barRenderMs: Math.max(timings.barInDocumentMs, timings.firstPaintMs),
            barLiveMs: timings.barLiveMs,
            firstPaintMs: timings.firstPaintMs,
        };
    } finally {
        await page.close();
    }
}

/** Navigation start to first contentful paint of a page holding one line of text. */
export async function measureBlankPaint(context: BrowserContext, url: string): Promise<number> {
    const page = await context.newPage();
    try {
        await page.goto(url, { waitUntil: 'load' });
        return await page.evaluate(
            () =>
                new Promise<number>((resolve) => {
                    const found = () =>
                        performance.getEntriesByName('first-contentful-paint')[0]?.startTime;
                    const poll = () => {
                        const at = found();
                        if (at !== undefined) resolve(at);
                        else requestAnimationFrame(poll);
                    };
                    poll();
                }),
        );
    } finally {
        await page.close();
    }
}

export const BLANK_PAGE =
    '<!doctype html><meta charset="utf-8"><title>blank</title><div>Zemlo</div>';
