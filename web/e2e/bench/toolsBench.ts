// The tools panel's costs, each beside a baseline measured in the same run:
// (a) `searchTools` per keystroke over the registry beside a bare filter over prepared
//     lower-cased texts; (b) in Chromium, the tools button's click until the cards are drawn
//     and the search field has the focus, beside opening the notebook until its first field is drawn; and the gzip
//     size of the script the panel's list view adds to the bar.
// Run with `npx jiti e2e/bench/toolsBench.ts` after `npm run build` (scripts/bench does).
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import type { BrowserContext } from 'playwright-core';
import { searchTools } from '../../tools/registry/search';
import { toolRegistry } from '../../tools/registry/tools';
import { SHELL_BASICS, SIGNED_IN } from '../support/barPage';
import { median, runBench } from './benchMain';
import { launchChromium } from '../support/chromium';
import { buildFakeShellScript } from '../support/fakeShellScript';
import { serveDirectory } from '../support/staticServer';

const RUNS = 15;
const PANEL_CHUNK_TARGET = 40 * 1024;
const distDir = fileURLToPath(new URL('../../dist', import.meta.url));


// What a user types, one keystroke at a time.
const KEYSTROKES = ['j', 'js', 'jso', 'json', 'm', 'md', 'b', 'ba', 'bas', 'base', 'base6', 'base64',
    '二', '二维', '二维码', '时', '时间', '时间戳', 'c', 'cr', 'cro', 'cron', '计', '计算', 'x', 'xyz'];

function benchSearch(): { search: number; bare: number } {
    const haystacks = toolRegistry.map((tool) =>
        [tool.name, tool.description, tool.slug, ...tool.aliases].join('\n').toLowerCase(),
    );
    const queries = KEYSTROKES.map((q) => q.trim().toLowerCase());
    const REPEAT = 400;
    let sink = 0;
    const timeSearch = () => {
        const start = performance.now();
        for (let r = 0; r < REPEAT; r++) for (const q of KEYSTROKES) sink += searchTools(q).length;
        return ((performance.now() - start) * 1000) / (REPEAT * KEYSTROKES.length);
    };
    const timeBare = () => {
        const start = performance.now();
        for (let r = 0; r < REPEAT; r++) for (const q of queries) sink += haystacks.filter((h) => h.includes(q)).length;
        return ((performance.now() - start) * 1000) / (REPEAT * queries.length);
    };
    timeSearch();
    timeBare();
    const search: number[] = [];
    const bare: number[] = [];
    for (let i = 0; i < 21; i++) {
        search.push(timeSearch());
        bare.push(timeBare());
    }
    if (sink < 0) console.log(sink);
    return { search: median(search), bare: median(bare) };
}

declare global {
    interface Window {
        __openedIn?: number;
    }
}

// Clicks the bar button and waits, inside the page, until `ready` holds; milliseconds between.
async function timeOpening(
    context: BrowserContext,
    url: string,
    shellScript: string,
    button: string,
    ready: string,
): Promise<{ ms: number; scripts: Map<string, number> }> {
    const page = await context.newPage();
    const scripts = new Map<string, number>();
    page.on('response', (response) => {
        if (!response.url().endsWith('.js')) return;
        void response.body().then((body) => scripts.set(response.url(), gzipSync(body).length), () => undefined);
    });
    try {
        await page.route('**/catalog.json', (route) => route.fulfill({ status: 503 }));
        await page.addInitScript({ content: shellScript });
        await page.addInitScript((answers) => {
            for (const [cmd, value] of Object.entries(answers)) window.__fakeShell!.answer(cmd, value);
            window.__installFakeWindow!({});
        }, {
            ...SHELL_BASICS,
            // Signed out, the notebook shows a sign-in note instead of its fields.
            ...SIGNED_IN,
            get_memos: { items: [], hasMore: false },
            'plugin:clipboard-manager|read_text': null,
        });
        await page.goto(url);
        await page.waitForSelector('[data-component="NAV-001"]');
        await page.waitForLoadState('networkidle');
        const before = new Map(scripts);
        const ms = await page.evaluate(
            ([label, condition]) =>
                new Promise<number>((resolve, reject) => {
                    // Made at once: in a later frame the page's content policy refuses it.
                    const ready = new Function(`return ${condition}`) as () => boolean;
                    const start = performance.now();
                    const check = () => {
                        if (ready()) resolve(performance.now() - start);
                        else if (performance.now() - start > 10_000) reject(new Error(`not ready: ${condition}`));
                        else requestAnimationFrame(check);
                    };
                    (document.querySelector(`[aria-label="${label}"]`) as HTMLElement).click();
                    check();
                }),
            [button, ready] as const,
        );
        await page.waitForLoadState('networkidle');
        const added = new Map([...scripts].filter(([file]) => !before.has(file)));
        return { ms, scripts: added };
    } finally {
        await page.close();
    }
}

// Both end once the panel is drawn and its field holds the keys.
const TOOLS_READY =
    `!!document.querySelector('section[aria-label="效率工具"] ul li') && ` +
    `document.activeElement?.getAttribute('aria-label') === '搜索工具'`;
const NOTEBOOK_READY =
    `!!document.querySelector('section[aria-label="笔记本"] [data-zemlo-first-field]') && ` +
    `document.activeElement?.hasAttribute('data-zemlo-first-field') === true`;

async function main(): Promise<number> {
    const { search, bare } = benchSearch();
    console.log(
        `tools search per keystroke: ${search.toFixed(2)} µs | baseline bare filter over prepared texts ` +
            `${bare.toFixed(2)} µs | ratio ${(search / bare).toFixed(2)}x (target ≤ 1.5x)`,
    );

    if (!existsSync(`${distDir}/index.html`)) {
        console.error('tools bench: web/dist is missing; run `npm run build` first');
        return 1;
    }
    const shellScript = await buildFakeShellScript();
    const server = await serveDirectory(distDir);
    const browser = await launchChromium();
    try {
        const tools: number[] = [];
        const notebook: number[] = [];
        let panelBytes = 0;
        // one warm-up each; the script cache is then as warm as in the program
        await timeOpening(browser.context, server.url, shellScript, '常用工具', TOOLS_READY);
        await timeOpening(browser.context, server.url, shellScript, '正事', NOTEBOOK_READY);
        for (let run = 0; run < RUNS; run++) {
            const opened = await timeOpening(browser.context, server.url, shellScript, '常用工具', TOOLS_READY);
            tools.push(opened.ms);
            panelBytes = Math.max(panelBytes, [...opened.scripts.values()].reduce((a, b) => a + b, 0));
            notebook.push((await timeOpening(browser.context, server.url, shellScript, '正事', NOTEBOOK_READY)).ms);
        }
        const t = median(tools);
        const n = median(notebook);
        console.log(
            `tools panel: click → cards drawn and search focused ${t.toFixed(1)} ms (median of ${RUNS})` +
                ` | baseline notebook panel to its first field ${n.toFixed(1)} ms | ratio ${(t / n).toFixed(2)}x (target ≤ 1.5x)`,
        );
        console.log(
            `tools panel script (gzip) added by the list view: ${(panelBytes / 1024).toFixed(1)} KB` +
                ` | target ${(PANEL_CHUNK_TARGET / 1024).toFixed(0)} KB | ${((panelBytes / PANEL_CHUNK_TARGET) * 100).toFixed(0)}% of target`,
        );
        return 0;
    } finally {
        await browser.close();
        await server.close();
    }
}

runBench('tools bench', main);
