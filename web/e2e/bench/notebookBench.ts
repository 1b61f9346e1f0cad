// Opening the notebook's 时间 tab with 200 cached reminders of every kind and 300 todos, beside
// the same tab with one reminder and no todos: from the click on the tab to the frame after the
// reminder list is complete, in fresh pages over the built bar, median of the runs.
import type { BrowserContext } from 'playwright-core';
import { SHELL_BASICS, SIGNED_IN } from '../support/barPage';

const TARGET_RATIO = 2;
const DAY_MS = 86_400_000;

type Lists = { countdowns: unknown[]; todos: unknown[] };

const ymd = (time: number) => new Date(time).toISOString().slice(0, 10);

function reminders(count: number): unknown[] {
    const kinds: [string, Record<string, unknown>][] = [
        ['once', {}],
        ['weekly', { weekday: 3 }],
        ['weekly', { weekday: 5, endWeekday: 1 }],
        ['monthly', { day: 15 }],
        ['monthly', { day: 1, endDay: 5 }],
        ['quarterly', { quarterMode: 'start' }],
        ['quarterly', { quarterMode: 'end' }],
        ['quarterly', { quarterMode: 'md', month: 2, day: 10, endDay: 20 }],
        ['yearly', { month: 3, day: 1 }],
        ['yearly', { month: 12, day: 20, endDay: 31 }],
    ];
    const categories = ['work', 'personal', 'business'];
    return Array.from({ length: count }, (_, i) => {
        const [recurrence, rule] = kinds[i % kinds.length]!;
        const targetDate = ymd(Date.now() + ((i % 90) - 30) * DAY_MS);
        return {
            id: `c${i}`,
            uid: 'u1',
            title: `提醒 ${i}`,
            targetDate,
            category: categories[i % categories.length],
            recurrence,
            rule: recurrence === 'once' ? { date: targetDate } : rule,
            notes: '',
            createdAt: '2026-01-01T00:00:00.000Z',
            updatedAt: '2026-01-01T00:00:00.000Z',
        };
    });
}

function todos(count: number): unknown[] {
    return Array.from({ length: count }, (_, i) => ({
        id: `t${i}`,
        uid: 'u1',
        content: `待办 ${i}`,
        isDone: i % 4 === 0,
        dueDate: i % 3 === 0 ? null : ymd(Date.now() + ((i % 10) - 2) * DAY_MS),
        createdAt: new Date(Date.now() - i * 60_000).toISOString(),
        updatedAt: '2026-01-01T00:00:00.000Z',
    }));
}

// Runs in the page before its scripts: the lists in the page's storage and behind the shell.
function seed({ answers, lists }: { answers: Record<string, unknown>; lists: Lists }) {
    localStorage.clear();
    const cache = (suffix: string, items: unknown[]) =>
        localStorage.setItem(`zemlo.work.u1.${suffix}`, JSON.stringify({ savedAt: Date.now(), items }));
    cache('countdowns', lists.countdowns);
    cache('memos.todo', lists.todos);
    const shell = window.__fakeShell!;
    for (const [cmd, value] of Object.entries(answers)) shell.answer(cmd, value);
    shell.handle('get_memos', (args) => ({ items: args.kind === 'todo' ? lists.todos : [], hasMore: false }));
    shell.handle('update_memo', () => ({ memo: {}, deduped: false }));
    shell.handle('manage_countdowns', (args) =>
        args.action === 'list' ? { items: lists.countdowns } : { item: { id: args.id } },
    );
}

async function openCalendarOnce(
    context: BrowserContext,
    url: string,
    shellScript: string,
    lists: Lists,
): Promise<number> {
    const page = await context.newPage();
    try {
        await page.route('**/catalog.json', (route) => route.fulfill({ status: 503 }));
        await page.addInitScript({ content: shellScript });
        await page.addInitScript(seed, {
            answers: {
                ...SHELL_BASICS,
                ...SIGNED_IN,
            },
            lists,
        });
        await page.goto(url);
        await page.getByRole('button', { name: /^正事/ }).click();
        await page.getByRole('textbox', { name: '新待办' }).waitFor();
        // The calendar's code is fetched while the notebook idles; the tab is opened after that.
        await page.waitForLoadState('networkidle');
        await page.waitForTimeout(1_000);
        return await page.evaluate(async (expected) => {
            const tab = Array.from(document.querySelectorAll<HTMLElement>('[role="tab"]')).find(
                (t) => t.textContent === '时间',
            )!;
            const start = performance.now();
            tab.click();
            await new Promise<void>((done) => {
                const check = () => {
                    const rows = document.querySelectorAll('[aria-label="提醒列表"] > li').length;
                    if (rows === expected) requestAnimationFrame(() => done());
                    else requestAnimationFrame(check);
                };
                check();
            });
            return performance.now() - start;
        }, lists.countdowns.length);
    } finally {
        await page.close();
    }
}

/** Runs both, interleaved, and prints one line; returns whether the ratio meets the target. */
export async function benchCalendarTab(
    context: BrowserContext,
    url: string,
    shellScript: string,
    runs: number,
    median: (values: number[]) => number,
): Promise<boolean> {
    const full = { countdowns: reminders(200), todos: todos(300) };
    const small = { countdowns: reminders(1), todos: [] };
    await openCalendarOnce(context, url, shellScript, full);
    await openCalendarOnce(context, url, shellScript, small);
    const fullMs: number[] = [];
    const smallMs: number[] = [];
    for (let run = 0; run < runs; run++) {
        fullMs.push(await openCalendarOnce(context, url, shellScript, full));
        smallMs.push(await openCalendarOnce(context, url, shellScript, small));
    }
    const ratio = median(fullMs) / median(smallMs);
    console.log(
        `page notebook 时间 tab, 200 reminders + 300 todos: ${median(fullMs).toFixed(1)} ms` +
            ` (median of ${runs}, click to the frame after the list)` +
            ` | baseline one reminder ${median(smallMs).toFixed(1)} ms` +
            ` | ratio ${ratio.toFixed(2)}x (target < ${TARGET_RATIO}x)`,
    );
    return ratio < TARGET_RATIO;
}
