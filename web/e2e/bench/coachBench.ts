// The coach chat's costs in Chromium, each beside a baseline measured in the same run:
// (a) opening a chat of 200 Markdown entries restored from session storage until the last
//     bubble is painted, beside the same texts through bare react-markdown on the harness page;
// (b) one composer keystroke and (c) one appended reply in that chat, beside a 2-entry chat.
// It also reports the gzip size of the coach's and the newspaper's chunks and checks that the
// empty bar's initial download stays within its budget.
// Run with `npx jiti e2e/bench/coachBench.ts` after `npm run build` (scripts/bench does).
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import type { BrowserContext, Page } from 'playwright-core';
import type {} from '../support/harnessApi';
import { openBarPage } from '../support/barPage';
import { launchChromium } from '../support/chromium';
import { buildFakeShellScript } from '../support/fakeShellScript';
import { serveHarness } from '../support/harnessBuild';
import { INITIAL_DOWNLOAD_BUDGET_BYTES, measureBarLoad } from '../support/pageLoad';
import { serveDirectory } from '../support/staticServer';
import { median, runBench } from './benchMain';

const RUNS = 7;
const distDir = fileURLToPath(new URL('../../dist', import.meta.url));
const kb = (bytes: number) => `${(bytes / 1024).toFixed(1)} KB`;

function entryText(i: number): string {
    if (i % 2 === 0) return `第 ${i} 个问题：这周最该做的一件事是什么？`;
    return [
        `**第 ${i} 条回答**：先把 \`发布\` 这件事做完。`,
        '',
        '| 事项 | 截止 |',
        '|---|---|',
        `| 任务 ${i} | 周五 |`,
        '',
        `- 第一步\n- 第二步，见 [说明](https://example.com/${i})`,
        '',
        '```ts',
        `const step = ${i};`,
        '```',
    ].join('\n');
}

const conversation = (n: number) =>
    Array.from({ length: n }, (_, i) => ({ role: i % 2 === 0 ? 'user' : 'assistant', content: entryText(i) }));

async function openBar(context: BrowserContext, url: string, shellScript: string): Promise<Page> {
    const { page } = await openBarPage(context, url, shellScript, {
        answers: { chat_with_ai: { ok: true, reply: '好，**就做这一件**。' } },
        window: {},
    });
    // Load the chat's script once, so the timed openings measure rendering only.
    await page.getByRole('button', { name: '与我对话' }).click();
    await page.waitForSelector('[data-zemlo-chat-composer="panel"]');
    await page.getByRole('button', { name: '关闭对话' }).click();
    await page.waitForSelector('[data-zemlo-chat-composer="panel"]', { state: 'detached' });
    return page;
}

/** Opens the chat over the stored entries; ms from the click until the last bubble is painted. */
async function timeOpening(page: Page, entries: { role: string; content: string }[]): Promise<number> {
    await page.evaluate((list) => sessionStorage.setItem('zemlo.chat.session', JSON.stringify(list)), entries);
    const ms = await page.evaluate(async (count) => {
        const button = document.querySelector<HTMLButtonElement>('button[aria-label="与我对话"]')!;
        const start = performance.now();
        button.click();
        await new Promise<void>((resolve) => {
            const check = () => {
                const bubbles = document.querySelectorAll('[aria-label="教练对话"] .group');
                if (bubbles.length >= count) resolve();
                else requestAnimationFrame(check);
            };
            check();
        });
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        return performance.now() - start;
    }, entries.length);
    return ms;
}

// The opening's entrance and off-screen layout finish first: the keystroke and the reply are
// timed in a chat at rest, the same for both sizes.
const settle = (page: Page) => page.waitForTimeout(800);

/** ms from a key press in the composer until the changed text is painted. */
async function timeKeystroke(page: Page): Promise<number> {
    const composer = page.locator('[data-zemlo-chat-composer="panel"]');
    await composer.focus();
    await page.evaluate(() => {
        const box = document.querySelector('[data-zemlo-chat-composer="panel"]')!;
        const w = window as unknown as { __keyDone: Promise<number> };
        w.__keyDone = new Promise((resolve) => {
            let start = 0;
            box.addEventListener('keydown', () => (start = performance.now()), { once: true });
            box.addEventListener(
                'input',
                () => requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - start))),
                { once: true },
            );
        });
    });
    await page.keyboard.press('a');
    return page.evaluate(() => (window as unknown as { __keyDone: Promise<number> }).__keyDone);
}

/** ms from Enter until the coach's reply bubble is painted. */
async function timeReply(page: Page): Promise<number> {
    await page.evaluate(() => {
        const w = window as unknown as { __replyDone: Promise<number> };
        const list = document.querySelector('[aria-label="教练对话"] .zemlo-panel-body > div')!;
        const before = list.querySelectorAll('.group').length;
        w.__replyDone = new Promise((resolve) => {
            let start = 0;
            document.addEventListener('keydown', () => (start = performance.now()), { once: true, capture: true });
            const observer = new MutationObserver(() => {
                if (list.querySelectorAll('.group').length >= before + 2) {
                    observer.disconnect();
                    requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - start)));
                }
            });
            observer.observe(list, { childList: true });
        });
    });
    await page.keyboard.press('Enter');
    return page.evaluate(() => (window as unknown as { __replyDone: Promise<number> }).__replyDone);
}

function chunkGzip(prefix: string): number {
    const assets = `${distDir}/assets`;
    const file = readdirSync(assets).find((name) => name.startsWith(prefix) && name.endsWith('.js'));
    if (!file) throw new Error(`no chunk ${prefix}*.js in web/dist`);
    return gzipSync(readFileSync(`${assets}/${file}`)).length;
}

async function main(): Promise<number> {
    if (!existsSync(`${distDir}/index.html`)) {
        console.error('coach bench: web/dist is missing; run `npm run build` first');
        return 1;
    }
    const shellScript = await buildFakeShellScript();
    const server = await serveDirectory(distDir);
    const harness = await serveHarness({});
    const browser = await launchChromium();
    try {
        const big = conversation(200);
        const small = conversation(2);
        const texts = big.map((entry) => entry.content);
        const harnessPage = await browser.context.newPage();
        await harnessPage.goto(harness.server.url);
        await harnessPage.waitForFunction(() => window.__zemloHarness !== undefined);
        const bare = (): Promise<number> =>
            harnessPage.evaluate((list) => window.__zemloHarness!.renderMarkdown(list), texts);

        const page = await openBar(browser.context, server.url, shellScript);
        const close = async () => {
            await page.getByRole('button', { name: '关闭对话' }).click();
            await page.waitForSelector('[data-zemlo-chat-composer="panel"]', { state: 'detached' });
        };
        // Warm-up of each measure.
        await bare();
        await timeOpening(page, big);
        await close();

        const open: number[] = [];
        const baseline: number[] = [];
        const keyBig: number[] = [];
        const keySmall: number[] = [];
        const replyBig: number[] = [];
        const replySmall: number[] = [];
        for (let run = 0; run < RUNS; run++) {
            baseline.push(await bare());
            open.push(await timeOpening(page, big));
            await settle(page);
            keyBig.push(await timeKeystroke(page));
            replyBig.push(await timeReply(page));
            await close();
            await timeOpening(page, small);
            await settle(page);
            keySmall.push(await timeKeystroke(page));
            replySmall.push(await timeReply(page));
            await close();
        }
        const ratios = [
            ['chat of 200 Markdown entries opened → last bubble painted', median(open), 'bare react-markdown of the same texts', median(baseline), 1.5],
            ['composer keystroke → painted, 200 entries', median(keyBig), 'same in a 2-entry chat', median(keySmall), 1.2],
            ['reply appended → painted, 200 entries', median(replyBig), 'same in a 2-entry chat', median(replySmall), 1.5],
        ] as const;
        let ok = true;
        for (const [what, value, against, base, limit] of ratios) {
            const ratio = value / base;
            if (ratio > limit) ok = false;
            console.log(
                `coach ${what}: ${value.toFixed(1)} ms (median of ${RUNS}) | baseline ${against} ` +
                    `${base.toFixed(1)} ms | ratio ${ratio.toFixed(2)}x (target ≤ ${limit}x)`,
            );
        }

        const first = await measureBarLoad(browser.context, server.url, shellScript);
        const initial = first.jsGzipBytes + first.cssGzipBytes;
        console.log(
            `chunks (gzip): coach chat ${kb(chunkGzip('CoachChatPanel-'))}, newspaper ${kb(chunkGzip('NewspaperPanel-'))} ` +
                `+ offline edition ${kb(chunkGzip('offlineEdition-'))} | empty bar ${kb(initial)} ` +
                `of ${kb(INITIAL_DOWNLOAD_BUDGET_BYTES)}`,
        );
        return ok && initial < INITIAL_DOWNLOAD_BUDGET_BYTES ? 0 : 1;
    } finally {
        await browser.close();
        await harness.close();
        await server.close();
    }
}

runBench('coach bench', main);
