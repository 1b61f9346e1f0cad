// Opening each panel, notebook tab and three tools in Chromium over the built bar: from the
// click to the first painted frame holding the panel's content, the first open in a fresh page
// (after the bar is up and the page has gone idle) and the second, warm open; beside the floor
// of the same page switching to a static copy of that panel by a click (no script work, same
// size and pixels). Median of the runs, rows interleaved run by run.
// Run with `npm run bench:panels` after `npm run build`.
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { offlineNewspaper } from '../../views/newspaper/offlineEdition';
import type { BrowserContext, Page } from 'playwright-core';
import { SHELL_BASICS, SIGNED_IN } from '../support/barPage';
import { launchChromium } from '../support/chromium';
import { buildFakeShellScript } from '../support/fakeShellScript';
import { benchCatalog } from '../support/navigatorCatalog';
import { serveDirectory } from '../support/staticServer';
import { median, runBench, waitForExpression } from './benchMain';

const RUNS = Number(process.env.ZEMLO_BENCH_RUNS ?? 7);
const FIRST_TARGET_MS = 150;
const WARM_TARGET_MS = 50;
const FLOOR_RATIO_TARGET = 2;
const distDir = fileURLToPath(new URL('../../dist', import.meta.url));

const DAY_MS = 86_400_000;
const ymd = (time: number) => new Date(time).toISOString().slice(0, 10);
const stamp = '2026-01-01T00:00:00.000Z';

// A user's working set: a handful of todos, notes and reminders.
const todos = Array.from({ length: 24 }, (_, i) => ({
    id: `t${i}`,
    uid: 'u1',
    content: `待办 ${i}`,
    isDone: i % 5 === 0,
    dueDate: i % 3 === 0 ? null : ymd(Date.now() + ((i % 7) - 2) * DAY_MS),
    createdAt: new Date(Date.now() - i * i * 3_600_000).toISOString(),
    updatedAt: stamp,
}));
const notes = Array.from({ length: 8 }, (_, i) => ({
    id: `n${i}`,
    uid: 'u1',
    content: `记事 ${i}\n${'今天的想法和要点，'.repeat(6)}`,
    createdAt: new Date(Date.now() - i * 5 * DAY_MS).toISOString(),
    updatedAt: stamp,
}));
const countdowns = Array.from({ length: 6 }, (_, i) => {
    const targetDate = ymd(Date.now() + (i * 9 - 10) * DAY_MS);
    return {
        id: `c${i}`,
        uid: 'u1',
        title: `提醒 ${i}`,
        targetDate,
        category: ['work', 'personal', 'business'][i % 3],
        recurrence: i % 2 ? 'monthly' : 'once',
        rule: i % 2 ? { day: 15 } : { date: targetDate },
        notes: '',
        createdAt: stamp,
        updatedAt: stamp,
    };
});

const ANSWERS: Record<string, unknown> = {
    ...SIGNED_IN,
    get_user_websites: { items: [] },
    get_newspaper_edition: {
        edition: { ...offlineNewspaper, editionDate: new Date().toISOString().slice(0, 10) },
        delayed: false,
    },
    chat_with_ai: { insight: '今天先把最重要的一件事做完。', question: '你今天最想推进哪件事？', scene: 'work' },
    manage_goals: { items: [] },
    'plugin:clipboard-manager|read_text': null,
};

// Runs in the page before its scripts: the signed-in user's cached lists and the cloud behind the shell.
function seed({ answers, lists }: { answers: Record<string, unknown>; lists: Record<string, unknown[]> }) {
    localStorage.clear();
    const cache = (suffix: string, items: unknown[]) =>
        localStorage.setItem(`zemlo.work.u1.${suffix}`, JSON.stringify({ savedAt: Date.now(), items }));
    cache('memos.todo', lists.todos!);
    cache('memos.note', lists.notes!);
    cache('countdowns', lists.countdowns!);
    const shell = window.__fakeShell!;
    for (const [cmd, value] of Object.entries(answers)) shell.answer(cmd, value);
    window.__installFakeWindow!({});
    shell.handle('get_memos', (args) => ({
        items: args.kind === 'todo' ? lists.todos : lists.notes,
        hasMore: false,
    }));
    shell.handle('manage_countdowns', (args) =>
        args.action === 'list' ? { items: lists.countdowns } : { item: { id: args.id } },
    );
    shell.handle('update_memo', () => ({ memo: {}, deduped: false }));
}

/** One thing the user opens. Expressions run in the page. */
interface Row {
    name: string;
    /** Brings the page to where the click is made (not timed). */
    prepare?(page: Page): Promise<void>;
    /** The element the user clicks. */
    click: string;
    /** True once the panel's content is in the document. */
    shown: string;
    /** The element whose static copy is the floor. */
    content: string;
    /** Back to where the click is made again (not timed). */
    undo(page: Page): Promise<void>;
}

const barButton = (label: string) => `document.querySelector('nav[aria-label="主导航"] button[aria-label="${label}"]')`;
const panel = (label: string) => `document.querySelector('section[aria-label="${label}"]')`;
const NOTEBOOK_BUTTON = `document.querySelector('button[aria-label^="正事"]')`;
const TABPANEL = `document.querySelector('section[aria-label="笔记本"] [role="tabpanel"]')`;
const tab = (label: string) =>
    `Array.from(document.querySelectorAll('section[aria-label="笔记本"] [role="tab"]')).find((t) => t.textContent === '${label}')`;

async function closePanel(page: Page, label: string): Promise<void> {
    await page.keyboard.press('Escape');
    await waitForExpression(page, `${panel(label)} === null`);
}

const panelRow = (name: string, button: string, label: string, shown: string): Row => ({
    name,
    click: button,
    shown,
    content: panel(label),
    undo: (page) => closePanel(page, label),
});

async function openNotebook(page: Page): Promise<void> {
    await page.evaluate(`${NOTEBOOK_BUTTON}.click()`);
    await waitForExpression(page, `${TABPANEL}?.querySelector('ul[aria-label="待办"] li') != null`);
}

const tabRow = (label: string, shown: string): Row => ({
    name: `notebook ${label}`,
    prepare: openNotebook,
    click: tab(label),
    shown,
    content: TABPANEL,
    undo: async (page) => {
        await page.evaluate(`${tab('待办')}.click()`);
        await waitForExpression(page, `${TABPANEL}?.querySelector('ul[aria-label="待办"] li') != null`);
    },
});

const TOOLS = '效率工具';
const toolCard = (name: string) =>
    `Array.from(document.querySelectorAll('section[aria-label="${TOOLS}"] li button')).find((b) => b.querySelector('span span')?.textContent === '${name}')`;

async function findTool(page: Page, name: string): Promise<void> {
    await page.getByLabel('搜索工具').fill(name);
    await waitForExpression(page, `${toolCard(name)} !== undefined`);
}

const toolRow = (slug: string, name: string): Row => ({
    name: `tool ${slug}`,
    prepare: async (page) => {
        await page.evaluate(`${barButton('常用工具')}.click()`);
        await page.waitForSelector(`section[aria-label="${TOOLS}"] ul li`);
        await findTool(page, name);
    },
    click: toolCard(name),
    shown: `document.querySelector('[data-tool-body="${slug}"]')?.querySelector('input, textarea, button') != null`,
    content: `document.querySelector('[data-tool-body="${slug}"]')`,
    undo: async (page) => {
        await page.getByRole('button', { name: '返回列表' }).click();
        await page.waitForSelector(`section[aria-label="${TOOLS}"] [aria-label="搜索工具"]`);
        await findTool(page, name);
    },
});

export const ROWS: Row[] = [
    panelRow(
        'navigator',
        barButton('网站导航'),
        '网站导航',
        `${panel('网站导航')}?.querySelector('[data-component="SITE-CARD"]') != null`,
    ),
    panelRow('newspaper', barButton('今日消息'), 'Zemlo 日报', `${panel('Zemlo 日报')}?.querySelector('h2') != null`),
    panelRow(
        'coach',
        `document.querySelector('button[aria-label="与我对话"]')`,
        '教练对话',
        `${panel('教练对话')}?.querySelector('textarea, input') != null`,
    ),
    {
        ...panelRow('notebook 待办', NOTEBOOK_BUTTON, '笔记本', `${TABPANEL}?.querySelector('ul[aria-label="待办"] li') != null`),
        name: 'notebook 待办',
    },
    tabRow('记事', `${TABPANEL}?.querySelector('[aria-label="记事正文"], [aria-label="记事插页"]') != null`),
    tabRow('时间', `${TABPANEL}?.querySelectorAll('[aria-label="提醒列表"] > li').length === ${countdowns.length}`),
    panelRow('tools', barButton('常用工具'), TOOLS, `${panel(TOOLS)}?.querySelector('ul li') != null`),
    toolRow('calculator', '普通计算器'),
    toolRow('json', 'JSON 格式化'),
    toolRow('image-convert', '图片格式转换'),
];

/** Clicks `click` in the page and answers the milliseconds until a frame holding `shown` has painted. */
export function timeClick(page: Page, click: string, shown: string): Promise<number> {
    return page.evaluate(
        ({ click, shown }) =>
            new Promise<number>((resolve, reject) => {
                const target = new Function(`return (${click});`)() as HTMLElement | null;
                if (!target) return reject(new Error(`nothing to click: ${click}`));
                const isShown = new Function(`return (${shown});`) as () => boolean;
                const giveUp = setTimeout(() => reject(new Error(`never shown: ${shown}`)), 15_000);
                let start = 0;
                // The frame is painted once a task queued from its animation callback runs.
                const afterPaint = () =>
                    requestAnimationFrame(() => {
                        const channel = new MessageChannel();
                        channel.port1.onmessage = () => resolve(performance.now() - start);
                        channel.port2.postMessage(null);
                    });
                const observer = new MutationObserver(() => {
                    if (!isShown()) return;
                    observer.disconnect();
                    clearTimeout(giveUp);
                    afterPaint();
                });
                observer.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
                start = performance.now();
                target.click();
                if (isShown()) {
                    observer.disconnect();
                    clearTimeout(giveUp);
                    afterPaint();
                }
            }),
        { click, shown },
    );
}

/** The floor: a click showing a static copy of `content`, at its place and size, over the page. */
async function timeStaticCopy(page: Page, content: string): Promise<number> {
    await page.evaluate((content) => {
        const source = new Function(`return (${content});`)() as HTMLElement;
        const box = source.getBoundingClientRect();
        const copy = document.createElement('div');
        copy.id = 'bench-static-panel';
        copy.hidden = true;
        copy.style.cssText = `position:fixed;left:${box.left}px;top:${box.top}px;width:${box.width}px;height:${box.height}px;z-index:100;overflow:hidden`;
        copy.append(source.cloneNode(true));
        const button = document.createElement('button');
        button.id = 'bench-static-button';
        button.hidden = true;
        button.onclick = () => {
            copy.hidden = false;
        };
        document.body.append(copy, button);
    }, content);
    // Two frames so the copy's styles are resolved before the click, as the panel's are.
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const ms = await timeClick(
        page,
        `document.getElementById('bench-static-button')`,
        `document.getElementById('bench-static-panel').hidden === false`,
    );
    await page.evaluate(() => {
        document.getElementById('bench-static-panel')?.remove();
        document.getElementById('bench-static-button')?.remove();
    });
    return ms;
}

/** Waits until the page has fetched nothing for 600 ms and an idle period came at once. */
export async function settle(page: Page): Promise<void> {
    await page.evaluate(
        () =>
            new Promise<void>((resolve) => {
                const deadline = performance.now() + 15_000;
                let count = -1;
                const check = () => {
                    const now = performance.getEntriesByType('resource').length;
                    if (now === count || performance.now() > deadline) {
                        requestIdleCallback(() => resolve());
                        return;
                    }
                    count = now;
                    setTimeout(check, 600);
                };
                check();
            }),
    );
}

interface Sample {
    first: number;
    warm: number;
    floor: number;
}

/** A fresh page of the built bar with the user's lists cached, the bar drawn. */
export async function openBenchPage(context: BrowserContext, url: string, shellScript: string) {
    const page = await context.newPage();
    const problems: string[] = [];
    page.on('pageerror', (error) => problems.push(error.message));
    await page.setViewportSize({ width: 1080, height: 760 });
    const catalog = benchCatalog(60);
    await page.route('**/catalog.json', (route) => route.fulfill({ json: catalog }));
    await page.addInitScript({ content: shellScript });
    await page.addInitScript(seed, {
        answers: { ...SHELL_BASICS, ...ANSWERS },
        lists: { todos, notes, countdowns },
    });
    await page.goto(url);
    await page.waitForSelector('[data-component="NAV-001"]');
    return { page, problems };
}

export async function measureRow(
    context: BrowserContext,
    url: string,
    shellScript: string,
    row: Row,
): Promise<Sample> {
    const { page, problems } = await openBenchPage(context, url, shellScript);
    try {
        await row.prepare?.(page);
        await settle(page);
        const first = await timeClick(page, row.click, row.shown);
        await row.undo(page);
        await settle(page);
        const warm = await timeClick(page, row.click, row.shown);
        await settle(page);
        const floor = await timeStaticCopy(page, row.content);
        if (problems.length > 0) console.warn(`panel bench ${row.name}: ${problems.join('; ')}`);
        return { first, warm, floor };
    } finally {
        await page.close();
    }
}

async function main(): Promise<number> {
    if (!existsSync(`${distDir}/index.html`)) {
        console.error('panel bench: web/dist is missing; run `npm run build` first');
        return 1;
    }
    const only = process.env.ZEMLO_BENCH_PANELS?.split(',').map((s) => s.trim());
    const rows = only ? ROWS.filter((r) => only.includes(r.name)) : ROWS;
    const shellScript = await buildFakeShellScript();
    const server = await serveDirectory(distDir);
    const browser = await launchChromium();
    try {
        // One warm-up page, so the first run does not pay for the browser's own start.
        await measureRow(browser.context, server.url, shellScript, rows[0]!);
        const samples = new Map<string, Sample[]>(rows.map((r) => [r.name, []]));
        for (let run = 0; run < RUNS; run++) {
            for (const row of rows) {
                samples.get(row.name)!.push(await measureRow(browser.context, server.url, shellScript, row));
            }
        }
        if (process.env.ZEMLO_BENCH_VERBOSE) console.log(JSON.stringify(Object.fromEntries(samples)));
        let met = true;
        for (const row of rows) {
            const runs = samples.get(row.name)!;
            const first = median(runs.map((s) => s.first));
            const warm = median(runs.map((s) => s.warm));
            const floor = median(runs.map((s) => s.floor));
            const ok =
                first <= FIRST_TARGET_MS &&
                warm <= WARM_TARGET_MS &&
                first / floor <= FLOOR_RATIO_TARGET &&
                warm / floor <= FLOOR_RATIO_TARGET;
            met &&= ok;
            console.log(
                `page panel open, ${row.name} (click → first frame with its content, median of ${RUNS}): ` +
                    `first ${first.toFixed(1)} ms, warm ${warm.toFixed(1)} ms` +
                    ` | floor: static copy shown by a click ${floor.toFixed(1)} ms` +
                    ` | ratio first ${(first / floor).toFixed(2)}x, warm ${(warm / floor).toFixed(2)}x` +
                    ` (target ≤ ${FIRST_TARGET_MS} ms first, ≤ ${WARM_TARGET_MS} ms warm, ≤ ${FLOOR_RATIO_TARGET}x)`,
            );
        }
        return met ? 0 : 1;
    } finally {
        await browser.close();
        await server.close();
    }
}

if (!process.env.ZEMLO_BENCH_PROBE) runBench('panel bench', main);
