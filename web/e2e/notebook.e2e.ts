import { mkdir } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, it } from 'vitest';
import { openBarPage, SIGNED_IN } from './support/barPage';
import { useBuiltPage } from './support/builtPage';

const artifactsDir = fileURLToPath(new URL('./artifacts', import.meta.url));

// A Saturday inside the National Day holiday.
const TODAY = new Date('2026-10-03T10:00:00');

const reminder = (id: string, title: string, category: string, recurrence: string, targetDate: string, rule = {}) => ({
    id,
    uid: 'u1',
    title,
    targetDate,
    category,
    recurrence,
    rule,
    notes: '',
    createdAt: '2026-01-01T00:00:00.000Z',
    updatedAt: '2026-01-01T00:00:00.000Z',
});

declare global {
    interface Window {
        __cloudUp?: boolean;
        __appKeys?: number;
    }
}

// The planner commands behind the fake shell; every command fails while `__cloudUp` is false.
function installPlannerCloud(lists: Record<string, unknown[]>) {
    const shell = window.__fakeShell!;
    window.__cloudUp = true;
    let next = 1;
    const cloud = (cmd: string, answer: (args: Record<string, unknown>) => unknown) =>
        shell.handle(cmd, (args) => (window.__cloudUp ? answer(args) : Promise.reject('网络错误')));
    cloud('get_memos', (args) => ({ items: lists[`memos.${String(args.kind)}`] ?? [], hasMore: false }));
    cloud('create_memo', (args) => ({ memo: { id: `m${next++}`, content: args.content }, deduped: false }));
    cloud('update_memo', () => ({ memo: {}, deduped: false }));
    cloud('delete_memo', () => ({ ok: true }));
    cloud('manage_countdowns', (args) => {
        if (args.action === 'list') return { items: lists.countdowns ?? [] };
        if (args.action === 'create') return { item: { id: `c${next++}` } };
        return args.action === 'delete' ? { ok: true } : { item: { id: args.id } };
    });
}

describe('the notebook in Chromium with the fake shell', () => {
    const built = useBuiltPage();

    beforeAll(async () => {
        await mkdir(artifactsDir, { recursive: true });
    });

    async function openNotebook(lists: Record<string, unknown[]> = {}, now?: Date) {
        const opened = await openBarPage(built.browser.context, built.server.url, built.shellScript, {
            answers: { ...SIGNED_IN, get_memos: { items: [], hasMore: false } },
            window: {},
            ...(now ? { now } : {}),
        });
        const { page } = opened;
        await page.evaluate(installPlannerCloud, lists);
        await page.evaluate(() => {
            window.__appKeys = 0;
            window.addEventListener('zemlo-app-key', () => (window.__appKeys! += 1));
        });
        await page.getByRole('button', { name: /^正事/ }).click();
        await page.waitForSelector('section[aria-label="笔记本"]');
        await page.getByRole('textbox', { name: '新待办' }).waitFor();
        return opened;
    }

    // The key routing drops a second press of a key within 50 ms as the webview's repeat.
    const press = async (page: Page, key: string) => {
        await page.keyboard.press(key);
        await page.waitForTimeout(80);
    };
    const currentTab = (page: Page) => page.getByRole('tab', { selected: true }).textContent();
    // The tab shows once its content is in and its first field, when it has one, has the focus.
    async function showsTab(page: Page, label: string, field: string | null) {
        await expect.poll(() => currentTab(page)).toBe(label);
        if (field === null) await page.getByRole('button', { name: '新建' }).waitFor();
        else {
            await page.waitForFunction((name) => document.activeElement?.getAttribute('aria-label') === name, field).catch(async (error: Error) => {
                const seen = await page.evaluate(() => [document.activeElement?.outerHTML.slice(0, 120), document.querySelector('[role="tabpanel"]')?.innerHTML.slice(0, 200)]);
                throw new Error(`${error.message}; focus and panel: ${JSON.stringify(seen)}`);
            });
        }
    }
    const card = (page: Page, title: string) => page.getByRole('region', { name: title, exact: true });

    it('moves one tab per arrow press with the key routing on, and leaves keys to a field that uses them', async () => {
        const { page, problems } = await openNotebook();
        await showsTab(page, '待办', '新待办');

        // The caret in the middle of the composer's text keeps both arrows in the text.
        await page.keyboard.type('买牛奶');
        await press(page, 'ArrowLeft');
        await press(page, 'ArrowRight');
        expect(await currentTab(page)).toBe('待办');
        // At its end ArrowRight moves once, though the routing hands the press on as well.
        await press(page, 'ArrowRight');
        await showsTab(page, '记事', null);
        expect(await page.evaluate(() => window.__appKeys)).toBeGreaterThan(0);
        await page.waitForTimeout(300);
        expect(await currentTab(page)).toBe('记事');

        // Selected text takes both arrows.
        await page.getByRole('button', { name: '新建' }).click();
        const editor = page.getByRole('textbox', { name: '记事正文' });
        await editor.fill('周会纪要');
        await editor.selectText();
        for (const key of ['ArrowLeft', 'ArrowRight']) {
            await editor.evaluate((el: HTMLTextAreaElement) => el.setSelectionRange(1, 3));
            await press(page, key);
            expect(await currentTab(page)).toBe('记事');
        }

        await page.getByRole('tab', { name: '时间' }).click();
        await showsTab(page, '时间', '查找提醒或待办');
        await press(page, 'ArrowRight');
        expect(await currentTab(page)).toBe('时间');
        // A filled date field counts as having its caret at the start.
        await card(page, '工作日计算').getByRole('button').first().click();
        const target = page.getByLabel('目标日');
        await target.fill('2026-10-12');
        await target.focus();
        await press(page, 'ArrowRight');
        expect([await currentTab(page), await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))]).toEqual(['时间', '目标日']);
        await press(page, 'ArrowLeft');
        await showsTab(page, '记事', '记事正文');
        expect(problems).toEqual([]);
        await page.close();
    });

    it('follows swipes of 56 px, and the bar’s button slides the todos in from the right', async () => {
        const { page } = await openNotebook();
        const swipe = (from: number, to: number) =>
            page.locator('section[aria-label="笔记本"]').evaluate(
                (frame, [a, b]) => {
                    const touch = (type: string, x: number) =>
                        frame.dispatchEvent(
                            new TouchEvent(type, {
                                bubbles: true,
                                changedTouches: [new Touch({ identifier: 1, target: frame, clientX: x, clientY: 200 })],
                            }),
                        );
                    touch('touchstart', a!);
                    touch('touchend', b!);
                },
                [from, to],
            );
        await swipe(300, 245);
        await page.waitForTimeout(200);
        expect(await currentTab(page)).toBe('待办');
        await swipe(300, 244);
        await showsTab(page, '记事', null);
        await swipe(100, 300);
        await showsTab(page, '待办', '新待办');
        await page.getByRole('tab', { name: '时间' }).click();
        await showsTab(page, '时间', '查找提醒或待办');

        // The horizontal offset of the todo content, frame by frame, after a click on the button,
        // until it has come to rest. The tab that left may still slide away beside it, before it.
        const offsets = await page.evaluate(async () => {
            const panel = document.querySelector('[role="tabpanel"]')!;
            const button = Array.from(document.querySelectorAll('button')).find((b) => b.getAttribute('aria-label')?.startsWith('正事'))!;
            const seen: number[] = [];
            button.click();
            const start = performance.now();
            await new Promise<void>((done) => {
                const step = () => {
                    const content = panel.lastElementChild as HTMLElement | null;
                    if (content?.querySelector('[aria-label="新待办"]')) {
                        seen.push(new DOMMatrix(getComputedStyle(content).transform).m41);
                    }
                    const resting = seen.length > 3 && seen.slice(-3).every((x) => Math.abs(x) < 0.5);
                    if (resting || performance.now() - start > 10_000) done();
                    else requestAnimationFrame(step);
                };
                step();
            });
            return seen;
        });
        expect(await currentTab(page)).toBe('待办');
        expect(offsets[0]).toBeGreaterThan(0);
        expect(offsets[0]).toBeLessThanOrEqual(24);
        expect(Math.abs(offsets.at(-1)!)).toBeLessThan(0.5);
        await page.close();
    });

    it('takes a colour change while open', async () => {
        const { page } = await openNotebook();
        const frame = page.locator('section[aria-label="笔记本"]');
        const background = () => frame.evaluate((el) => getComputedStyle(el).backgroundColor);
        expect(await background()).toBe('rgb(238, 238, 238)');
        await page.evaluate(() =>
            window.dispatchEvent(new CustomEvent('zemlo-panel-color', { detail: { colorId: 'blue', target: 'global' } })),
        );
        await expect.poll(background).toBe('rgb(173, 244, 255)');
        await page.close();
    });

    it('reads the holidays, reminders and workdays of a fixed day', async () => {
        const { page, problems } = await openNotebook({
            countdowns: [
                reminder('c1', '季度报税', 'work', 'monthly', '2026-09-15', { day: 15 }),
                reminder('c2', '妈妈生日', 'personal', 'once', '2026-10-03'),
                reminder('c3', '交房租', 'personal', 'once', '2026-10-01'),
                reminder('c4', '周末值班', 'business', 'weekly', '2026-09-25', { weekday: 5, endWeekday: 1 }),
            ],
        }, TODAY);
        await showsTab(page, '待办', '新待办');
        await page.getByRole('tab', { name: '时间' }).click();
        await showsTab(page, '时间', '查找提醒或待办');

        const holidays = await card(page, '节假日').innerText();
        expect(holidays.split('\n').filter(Boolean)).toEqual(['节假日', '今天 国庆节', '下一假 国庆节（进行中） 10-01–10-07', '近期补班 10-10（国庆节）', '今年余假']);

        const rows = page.getByRole('list', { name: '提醒列表' }).getByRole('listitem');
        // Title and category stand on lines of their own, without a blank between them.
        const texts = async () => (await rows.allInnerTexts()).map((text) => text.replace(/\s+/g, ' ').trim());
        await expect.poll(texts).toEqual([
            '交房租个人 · 2026-10-01 10-01 · 已过期 删除',
            '周末值班商务 · 每周五–周一 10-02–10-05 · 进行中 · 至 10-05 截止 删除',
            '妈妈生日个人 · 2026-10-03 10-03 · 就是今天 删除',
            '季度报税工作 · 每月 15 号 10-15 · 还有 12 天 删除',
        ]);

        await card(page, '工作日计算').getByRole('button').first().click();
        const calculator = card(page, '工作日计算');
        const result = async (button: string) => {
            await calculator.getByRole('button', { name: button, exact: true }).click();
            return calculator.locator('[role="status"], [aria-live]').last().innerText();
        };
        expect(await result('计算')).toBe('请选择目标日');
        await page.getByLabel('目标日').fill('2026-10-12');
        expect(await result('计算')).toBe('工作日约 4 天');
        await page.getByLabel('N', { exact: true }).fill('2');
        expect(await result('推算')).toBe('落在 2026-10-09');
        expect(await result('区间')).toBe('请选起止日');
        await page.getByLabel('结束日').fill('2026-10-10');
        expect(await result('区间')).toBe('区间工作日 3 天');
        await page.screenshot({ path: `${artifactsDir}/notebook-calendar.png`, fullPage: true });
        expect(problems).toEqual([]);
        await page.close();
    });

    it('marks a todo made offline "·待同步" until the cloud has it', async () => {
        const { page } = await openNotebook();
        await page.evaluate(() => (window.__cloudUp = false));
        await page.getByRole('textbox', { name: '新待办' }).fill('交季度报告');
        await press(page, 'Enter');
        const row = page.getByRole('list', { name: '待办' }).getByRole('listitem').first();
        await expect.poll(() => row.innerText()).toContain('·待同步');

        await page.evaluate(() => (window.__cloudUp = true));
        await built.browser.context.setOffline(true);
        await built.browser.context.setOffline(false);
        await expect.poll(() => row.innerText()).not.toContain('·待同步');
        expect(await page.getByRole('textbox', { name: '待办内容' }).first().inputValue()).toBe('交季度报告');
        await page.close();
    });
});
