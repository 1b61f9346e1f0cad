// The coach chat's costs in Chromium, each beside a baseline measured in the same run:
// (a) opening a chat of 200 Markdown entries restored from session storage until the last
//     bubble is painted, beside the same texts through bare react-markdown on the harness page;
// (b) one composer keystroke and (c) one appended reply in that chat, beside a 2-entry chat
//     (medians of several keys and replies per round).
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
import { INITIAL_DOWNLOAD_BUDGET_BYTES, initialDownloadBytes, measureBarLoad } from '../support/pageLoad';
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

// The keystroke and the reply are a few milliseconds of work inside a 16.7 ms frame, so the wall
// time to the next painted frame is mostly where in the frame the key happened to land. They are
// timed as work instead: from the key to the handled DOM change, plus the frame that paints it,
// from its animation callbacks to the task after its rendering, leaving out the wait for vsync.
declare global {
    interface Window {
        __zemloWork?: { start(): void; changed(): void; done: Promise<number> };
    }
}

function installWorkTimer(page: Page): Promise<void> {
    return page.evaluate(() => {
        let start = 0;
        let resolve: (ms: number) => void = () => undefined;
        const timer = {
            done: Promise.resolve(0),
            start() {
                start = performance.now();
                timer.done = new Promise((r) => (resolve = r));
            },
            changed() {
                const handled = performance.now() - start;
                requestAnimationFrame(() => {
                    const frame = performance.now();
                    const channel = new MessageChannel();
                    channel.port1.onmessage = () => resolve(handled + performance.now() - frame);
                    channel.port2.postMessage(null);
                });
            },
        };
        window.__zemloWork = timer;
    });
}

/** ms of work from a key press in the composer until the changed text is painted. */
async function timeKeystroke(page: Page, key: string): Promise<number> {
    await page.evaluate(() => {
        const box = document.querySelector('[data-zemlo-chat-composer="panel"]')!;
        const work = window.__zemloWork!;
        box.addEventListener('keydown', () => work.start(), { once: true });
        // Listening on the window, this runs after the page's own handler has rendered the text.
        window.addEventListener('input', () => work.changed(), { once: true });
    });
    await page.keyboard.press(key);
    return page.evaluate(() => window.__zemloWork!.done);
}

/** ms of work from Enter until the coach's reply bubble is painted. */
async function timeReply(page: Page): Promise<number> {
    await page.keyboard.type('plan');
    await page.evaluate(() => {
        const work = window.__zemloWork!;
        const list = document.querySelector('[aria-label="教练对话"] .zemlo-panel-body > div')!;
        const before = list.querySelectorAll('.group').length;
        document.addEventListener('keydown', () => work.start(), { once: true, capture: true });
        const observer = new MutationObserver(() => {
            if (list.querySelectorAll('.group').length >= before + 2) {
                observer.disconnect();
                work.changed();
            }
        });
        observer.observe(list, { childList: true });
    });
    await page.keyboard.press('Enter');
    return page.evaluate(() => window.__zemloWork!.done);
}

/** A measure and its baseline, taken in one round. */
type Pair = [number, number];

const KEYS_PER_ROUND = 5;
const REPLIES_PER_ROUND = 3;

/** One round in a chat of the given entries: its keystroke and reply samples. */
async function timeChat(
    page: Page,
    entries: { role: string; content: string }[],
    keys: number[],
    replies: number[],
) {
    await timeOpening(page, entries);
    await settle(page);
    await installWorkTimer(page);
    await page.locator('[data-zemlo-chat-composer="panel"]').focus();
    for (let i = 0; i < KEYS_PER_ROUND; i++) keys.push(await timeKeystroke(page, 'abcde'[i % 5]!));
    for (let i = 0; i < REPLIES_PER_ROUND; i++) {
        replies.push(await timeReply(page));
        await settle(page);
    }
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
        const unused: number[] = [];
        await bare();
        await timeOpening(page, big);
        await close();
        await timeChat(page, big, unused, unused);
        await close();
        await timeChat(page, small, unused, unused);
        await close();

        // Each round pairs the measure with its baseline taken moments apart; the ratio reported
        // is the median of the rounds' ratios, so a busy stretch of the machine slows both sides
        // of one pair instead of one side of the whole figure.
        const rounds = { open: [] as Pair[], key: [] as Pair[], reply: [] as Pair[] };
        for (let run = 0; run < RUNS; run++) {
            const bigFirst = run % 2 === 0;
            let opened = 0;
            let baseline = 0;
            for (const side of bigFirst ? ['chat', 'bare'] : ['bare', 'chat']) {
                if (side === 'bare') {
                    baseline = await bare();
                } else {
                    opened = await timeOpening(page, big);
                    await close();
                }
            }
            rounds.open.push([opened, baseline]);
            const samples = {
                big: { keys: [] as number[], replies: [] as number[] },
                small: { keys: [] as number[], replies: [] as number[] },
            };
            for (const size of bigFirst ? (['big', 'small'] as const) : (['small', 'big'] as const)) {
                await timeChat(page, size === 'big' ? big : small, samples[size].keys, samples[size].replies);
                await close();
            }
            rounds.key.push([median(samples.big.keys), median(samples.small.keys)]);
            rounds.reply.push([median(samples.big.replies), median(samples.small.replies)]);
        }
        const ratios = [
            ['chat of 200 Markdown entries opened → last bubble painted', rounds.open, 'bare react-markdown of the same texts', 1.5],
            ['composer keystroke → painted (work), 200 entries', rounds.key, 'same in a 2-entry chat', 1.2],
            ['reply appended → painted (work), 200 entries', rounds.reply, 'same in a 2-entry chat', 1.5],
        ] as const;
        let ok = true;
        for (const [what, pairs, against, limit] of ratios) {
            const ratio = median(pairs.map(([value, base]) => value / base));
            if (ratio > limit) ok = false;
            console.log(
                `coach ${what}: ${median(pairs.map((p) => p[0])).toFixed(1)} ms | baseline ${against} ` +
                    `${median(pairs.map((p) => p[1])).toFixed(1)} ms | ratio ${ratio.toFixed(2)}x, median of ${RUNS} rounds ` +
                    `(target ≤ ${limit}x)`,
            );
        }

        const first = await measureBarLoad(browser.context, server.url, shellScript);
        const initial = initialDownloadBytes(first);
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
