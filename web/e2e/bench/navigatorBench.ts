// The navigator in Chromium with the fake shell: reopening it until the first site card is
// painted, one search keystroke until the results are painted (the 180 ms quiet time taken
// out) and one ArrowDown until the highlight has moved, each with a 5,000-site catalogue
// beside the same steps with a 60-site catalogue in the same run. Also the gzip size of the
// navigator's script. Run with `bench/navigator.sh` (or jiti) after `npm run build`.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import type { Page } from 'playwright-core';
import { openBarPage } from '../support/barPage';
import { launchChromium } from '../support/chromium';
import { buildFakeShellScript } from '../support/fakeShellScript';
import { benchCatalog, BENCH_QUERY } from '../support/navigatorCatalog';
import { serveDirectory } from '../support/staticServer';
import { median, runBench, waitForExpression } from './benchMain';

const RUNS = Number(process.env.ZEMLO_BENCH_RUNS ?? 7);
// The search field's quiet time (NavigatorPanel's SEARCH_QUIET_MS).
const SEARCH_QUIET_MS = 180;
const SIZES = [60, 5_000] as const;
const distDir = fileURLToPath(new URL('../../dist', import.meta.url));

/**
 * Runs `action` in the page and waits until `done` holds and a frame has painted; answers
 * the page's clock at the start and at the paint.
 */
function timeInPage(
    page: Page,
    action: string,
    done: string,
): Promise<{ start: number; end: number }> {
    return page.evaluate(
        ({ action, done }) =>
            new Promise<{ start: number; end: number }>((resolve, reject) => {
                const act = new Function(action) as () => void;
                const isDone = new Function(`return (${done});`) as () => boolean;
                const afterPaint = (start: number) =>
                    requestAnimationFrame(() => {
                        const channel = new MessageChannel();
                        channel.port1.onmessage = () => resolve({ start, end: performance.now() });
                        channel.port2.postMessage(null);
                    });
                const giveUp = setTimeout(() => reject(new Error(`never: ${done}`)), 10_000);
                const start = performance.now();
                const observer = new MutationObserver(() => {
                    if (!isDone()) return;
                    observer.disconnect();
                    clearTimeout(giveUp);
                    afterPaint(start);
                });
                observer.observe(document.body, {
                    subtree: true,
                    childList: true,
                    attributes: true,
                    characterData: true,
                });
                act();
            }),
        { action, done },
    );
}

const elapsed = async (timing: Promise<{ start: number; end: number }>) => {
    const { start, end } = await timing;
    return end - start;
};

const NAV_BUTTON = `document.querySelector('nav[aria-label="主导航"] button[aria-label="网站导航"]')`;
const FIRST_CARD = `document.querySelector('section[aria-label="网站导航"] [data-component="SITE-CARD"]') !== null`;
const CARDS = `document.querySelectorAll('section[aria-label="网站导航"] [data-component="SITE-CARD"]').length`;
const ACTIVE_NAME = `document.querySelector('[data-kb-active="true"] [data-component="SITE-CARD"] button span span')?.textContent`;

// Sets the search field as a keystroke would, through React's own value setter.
const typeInSearch = (value: string) => `
    const field = document.querySelector('input[type="search"][aria-label="搜索网站"]');
    field.focus();
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, ${JSON.stringify(value)});
    field.dispatchEvent(new Event('input', { bubbles: true }));`;

async function openWithCatalog(
    url: string,
    shellScript: string,
    context: Parameters<typeof openBarPage>[0],
    size: number,
) {
    const { page } = await openBarPage(context, url, shellScript, {
        catalog: benchCatalog(size),
        window: {},
        // A fixed viewport keeps the test's own round trips out of the figures.
        viewport: { width: 1080, height: 760 },
    });
    // First opening loads the panel's script and the catalogue; it is not measured.
    await page.evaluate(`${NAV_BUTTON}.click()`);
    await waitForExpression(page, `document.querySelectorAll('[data-component="SITE-CARD"]').length === 12`);
    return page;
}

async function measureOpen(page: Page): Promise<number> {
    await page.evaluate(`${NAV_BUTTON}.click()`);
    await waitForExpression(page, `document.querySelector('section[aria-label="网站导航"]') === null`);
    return elapsed(timeInPage(page, `${NAV_BUTTON}.click()`, FIRST_CARD));
}

// Notes when the search field's quiet time ends, so the measure starts there.
const WATCH_QUIET_TIME = `
    if (!window.__quietWatched) {
        const plain = window.setTimeout.bind(window);
        window.setTimeout = (callback, ms, ...rest) =>
            ms === ${SEARCH_QUIET_MS} && typeof callback === 'function'
                ? plain(() => { window.__quietEndedAt = performance.now(); callback(...rest); }, ms)
                : plain(callback, ms, ...rest);
        window.__quietWatched = true;
    }`;

async function measureSearch(page: Page): Promise<number> {
    await page.evaluate(WATCH_QUIET_TIME);
    await page.evaluate(typeInSearch(`${BENCH_QUERY} `));
    await waitForExpression(page, `${CARDS} === 12 && !document.querySelector('nav[aria-label="职能"]')`);
    const { end } = await timeInPage(page, typeInSearch(`${BENCH_QUERY} 1`), `${CARDS} === 3`);
    const quietEnded = (await page.evaluate('window.__quietEndedAt')) as number;
    await page.evaluate(typeInSearch(''));
    await waitForExpression(page, `document.querySelector('nav[aria-label="职能"]') !== null && ${CARDS} === 12`);
    return end - quietEnded;
}

async function measureArrow(page: Page): Promise<number> {
    const before = await page.evaluate(ACTIVE_NAME);
    await page.waitForTimeout(60);
    return elapsed(
        timeInPage(
            page,
            `document.querySelector('input[type="search"]').dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true, cancelable: true }))`,
            `${ACTIVE_NAME} !== ${JSON.stringify(before)}`,
        ),
    );
}

function navigatorChunkGzip(): { name: string; bytes: number } | null {
    const assets = `${distDir}/assets`;
    const name = readdirSync(assets).find((file) => /^NavigatorPanel-.*\.js$/.test(file));
    return name ? { name, bytes: gzipSync(readFileSync(`${assets}/${name}`)).length } : null;
}

async function main(): Promise<number> {
    if (!existsSync(`${distDir}/index.html`)) {
        console.error('navigator bench: web/dist is missing; run `npm run build` first');
        return 1;
    }
    const shellScript = await buildFakeShellScript();
    const server = await serveDirectory(distDir);
    const browser = await launchChromium();
    try {
        const pages = new Map<number, Page>();
        for (const size of SIZES) {
            pages.set(size, await openWithCatalog(server.url, shellScript, browser.context, size));
        }
        const steps = { open: measureOpen, search: measureSearch, arrow: measureArrow };
        const results = new Map<string, number[]>();
        // One warm-up round, then the runs, the two catalogues taking turns.
        for (let run = -1; run < RUNS; run++) {
            for (const size of SIZES) {
                const page = pages.get(size)!;
                await page.bringToFront();
                for (const [name, step] of Object.entries(steps)) {
                    const ms = await step(page);
                    if (run < 0) continue;
                    const key = `${name}:${size}`;
                    results.set(key, [...(results.get(key) ?? []), ms]);
                }
            }
        }
        const report = (name: string, label: string, target: number) => {
            const big = median(results.get(`${name}:5000`)!);
            const small = median(results.get(`${name}:60`)!);
            const ratio = big / small;
            console.log(
                `navigator ${label}: ${big.toFixed(1)} ms (5,000 sites, median of ${RUNS})` +
                    ` | baseline 60 sites ${small.toFixed(1)} ms | ratio ${ratio.toFixed(2)}x` +
                    ` (target ≤ ${target}x${ratio > target ? ', NOT MET' : ''})`,
            );
        };
        report('open', 'reopen → first site card painted', 1.3);
        report('search', 'search keystroke → results painted (quiet time out)', 1.5);
        report('arrow', 'ArrowDown → highlight moved', 1.3);
        const chunk = navigatorChunkGzip();
        console.log(
            chunk
                ? `navigator chunk (gzip): ${(chunk.bytes / 1024).toFixed(1)} KB (${chunk.name})`
                : 'navigator chunk: not found in web/dist/assets',
        );
        return 0;
    } finally {
        await browser.close();
        await server.close();
    }
}

runBench('navigator bench', main);
