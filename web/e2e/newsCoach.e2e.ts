import { mkdir } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, it } from 'vitest';
import { callsOf, openBarPage, type BarPageOptions } from './support/barPage';
import { useBuiltPage } from './support/builtPage';

const artifactsDir = fileURLToPath(new URL('./artifacts', import.meta.url));

const SIGNED_IN = {
    auth_get_current_user: { uid: 'u1', email: 'lin@example.com', isNewUser: false },
    get_user_profile: { exists: true, profile: { selectedOccupations: ['developer'] } },
    get_bookmarks: { items: [] },
    get_memos: { items: [], hasMore: false },
    get_news: { items: [], related: [], world: [] },
};

const REPLY = [
    '先看这张表：',
    '',
    '| 事项 | 负责人 | 截止日期 | 说明说明说明说明说明说明说明说明说明说明说明说明说明说明 |',
    '|---|---|---|---|',
    '| 上线 | 林 | 周五 | 这一列很长很长很长很长很长很长很长很长很长很长很长很长很长 |',
    '',
    '```ts',
    'const plan = ["一件事", "只做一件事", "做完再说", "真的只做一件事，别的都放下"].join(" → ");',
    '```',
    '',
    '参考 [官方说明](https://example.com/guide) 和 [危险链接](javascript:alert(1))。',
].join('\n');

function shanghaiDay(): string {
    return new Intl.DateTimeFormat('en-CA', { timeZone: 'Asia/Shanghai' }).format(new Date());
}

function longEdition() {
    const articles = Array.from({ length: 18 }, (_, i) => ({
        id: `a${i}`,
        newsItemId: `n${i}`,
        section: ['tech', 'venture', 'science', 'macro'][i % 4],
        tier: i === 0 ? 'headline' : i < 9 ? 'feature' : 'brief',
        title: `第 ${i} 条新闻的标题`,
        summary: `第 ${i} 条新闻的摘要，足够长的一段话，用来把列表撑高，让面板需要滚动才能看到后面的内容。`,
        source: '量子位',
        url: 'https://news.example/',
        explanation: { what: '发生了一件事。', why: '因为有原因。', soWhatNext: '接下来会怎样。' },
        ttsUrl: null,
        ttsTextHash: null,
    }));
    return { editionDate: shanghaiDay(), status: 'published', philosophyPlaceholder: '本周精品，稍后见', composerVersion: 'cloud', articles, indieProjects: [] };
}

describe('newspaper and coach chat in Chromium with the fake shell', () => {
    const built = useBuiltPage();

    beforeAll(async () => {
        await mkdir(artifactsDir, { recursive: true });
    });

    const open = (options: BarPageOptions = {}) =>
        openBarPage(built.browser.context, built.server.url, built.shellScript, options);

    const openChat = async (page: Page) => {
        await page.getByRole('button', { name: '与我对话' }).click();
        const composer = page.locator('[data-zemlo-chat-composer="panel"]');
        await composer.waitFor();
        await page.waitForFunction(() => document.activeElement?.matches('[data-zemlo-chat-composer="panel"]'));
        return composer;
    };

    it('types with the keyboard, renders a Markdown reply and opens only web links', async () => {
        const { page, problems } = await open({
            answers: { ...SIGNED_IN, chat_with_ai: { ok: true, reply: REPLY }, 'plugin:opener|open_url': null },
            window: {},
        });
        const composer = await openChat(page);
        await page.keyboard.type('第一行');
        await page.keyboard.press('Shift+Enter');
        await page.keyboard.type('第二行');
        await expect(composer.inputValue()).resolves.toBe('第一行\n第二行');
        await page.keyboard.press('Enter');
        await page.getByRole('link', { name: '官方说明' }).waitFor();
        const turns = (await callsOf(page, 'chat_with_ai')).filter((args) => args.action === 'chat');
        expect(turns).toEqual([{ action: 'chat', uid: 'u1', messages: [{ role: 'user', content: '第一行\n第二行' }] }]);

        const table = page.locator('.zemlo-x-scroll:has(table)');
        const code = page.locator('pre.zemlo-x-scroll');
        for (const box of [table, code]) {
            const widths = await box.evaluate((el) => ({ scroll: el.scrollWidth, client: el.clientWidth }));
            expect(widths.scroll).toBeGreaterThan(widths.client);
            await box.evaluate((el) => el.scrollTo({ left: 60 }));
            await expect(box.evaluate((el) => el.scrollLeft)).resolves.toBeGreaterThan(0);
        }
        await page.screenshot({ path: `${artifactsDir}/coach-markdown.png`, omitBackground: true });

        const origin = await page.evaluate(() => location.href);
        await page.getByRole('link', { name: '官方说明' }).click();
        await page.waitForFunction(() => window.__fakeShell!.calls.some((c) => c.cmd === 'plugin:opener|open_url'));
        expect(await callsOf(page, 'plugin:opener|open_url')).toEqual([{ url: 'https://example.com/guide' }]);
        await page.getByText('危险链接').click();
        await page.waitForTimeout(200);
        expect(await callsOf(page, 'plugin:opener|open_url')).toHaveLength(1);
        expect(await page.locator('a[href^="javascript"]').count()).toBe(0);
        expect(await page.evaluate(() => location.href)).toBe(origin);
        expect(problems).toEqual([]);
        await page.close();
    });

    it('puts the real focus into the composer on the global shortcut', async () => {
        const { page } = await open({ answers: SIGNED_IN, window: {} });
        await page.waitForFunction(() => window.__fakeShell!.calls.some((c) => c.cmd === 'plugin:global-shortcut|register'));
        await page.evaluate(() => window.__fakeShell!.emit('global-shortcut', { shortcut: 'Alt+Space', state: 'Pressed' }));
        await page.waitForFunction(() => document.activeElement?.matches('[data-zemlo-chat-composer="panel"]'));
        await page.keyboard.type('键入');
        await expect(page.locator('[data-zemlo-chat-composer="panel"]').inputValue()).resolves.toBe('键入');
        await page.close();
    });

    it('records while the microphone is held and runs a dictated search', async () => {
        const { page } = await open({
            answers: { ...SIGNED_IN, start_voice_input: null, stop_voice_input: '搜索 天气' },
            window: {},
        });
        await openChat(page);
        const mic = page.getByRole('button', { name: '按住说话' });
        const box = (await mic.boundingBox())!;
        await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
        await page.mouse.down();
        await page.waitForFunction(() => document.querySelector('[aria-label="按住说话"]')?.getAttribute('aria-pressed') === 'true');
        await page.screenshot({ path: `${artifactsDir}/coach-listening.png`, omitBackground: true });
        await page.mouse.up();
        await page.locator('[data-component="NAV-002"]').waitFor();
        await page.getByText('[已执行] 搜索 天气').waitFor();
        const voice = await page.evaluate(() => window.__fakeShell!.calls.map((c) => c.cmd).filter((c) => c.endsWith('voice_input')));
        expect(voice).toEqual(['start_voice_input', 'stop_voice_input']);
        expect((await callsOf(page, 'chat_with_ai')).filter((a) => a.action === 'chat')).toEqual([]);
        await page.close();
    });

    it('opens the newspaper 466 wide, restores the list position and stops read-aloud quietly', async () => {
        const { page, problems } = await open({
            answers: {
                ...SIGNED_IN,
                get_newspaper_edition: { ok: true, edition: longEdition(), delayed: false },
                get_news_detail: { item: null },
            },
            window: {},
        });
        // Read-aloud that plays until stopped, then fails the way the native side does.
        await page.evaluate(() => {
            const shell = window.__fakeShell!;
            let fail: ((reason: string) => void) | null = null;
            shell.handle('speak_cached', () => new Promise((_, reject) => (fail = reject)));
            shell.handle('stop_speaking', () => {
                fail?.('朗读已取消');
                return null;
            });
        });
        await page.getByRole('button', { name: '今日消息' }).click();
        const paper = page.locator('section[aria-label="Zemlo 日报"]');
        await page.getByRole('button', { name: '阅读：第 14 条新闻的标题' }).waitFor();
        await page.waitForFunction(() => window.__fakeWindow!.state.size.width === 466);
        expect((await paper.boundingBox())!.width).toBeLessThanOrEqual(466);
        await page.screenshot({ path: `${artifactsDir}/newspaper-list.png`, omitBackground: true });

        const scroller = paper.locator('.zemlo-panel-scroll');
        // The row to open is one already in view at this position, so the click scrolls nothing.
        const title = await scroller.evaluate((el) => {
            el.scrollTop = 300;
            const top = el.getBoundingClientRect().top;
            // Features (numbers 1 to 8) have the explanation card; briefs do not.
            const rows = Array.from(el.querySelectorAll<HTMLElement>('[aria-label^="阅读：第 "]')).filter((row) =>
                /第 [1-8] 条/.test(row.getAttribute('aria-label')!),
            );
            return rows.find((row) => row.getBoundingClientRect().top > top + 20)!.getAttribute('aria-label')!;
        });
        const before = await scroller.evaluate((el) => el.scrollTop);
        expect(before).toBe(300);
        await page.getByRole('button', { name: title }).click();
        await page.getByRole('button', { name: '返回列表' }).waitFor();

        await page.getByRole('button', { name: 'AI 解读' }).click();
        await page.getByRole('button', { name: '听解读' }).click();
        await page.getByRole('button', { name: '停止' }).click();
        await page.getByRole('button', { name: '听解读' }).waitFor();
        await page.waitForTimeout(300);
        await page.screenshot({ path: `${artifactsDir}/newspaper-reader.png`, omitBackground: true });
        const speech = await page.evaluate(() => {
            const cmds = window.__fakeShell!.calls.map((c) => c.cmd);
            return cmds.slice(cmds.indexOf('speak_cached')).filter((c) => c.startsWith('speak') || c === 'stop_speaking');
        });
        expect(speech).toEqual(['speak_cached', 'stop_speaking']);
        expect(await page.getByText('语音暂时不可用').count()).toBe(0);

        await page.getByRole('button', { name: '返回列表' }).click();
        await page.getByRole('button', { name: title }).waitFor();
        await page.waitForFunction((top) => document.querySelector('section[aria-label="Zemlo 日报"] .zemlo-panel-scroll')!.scrollTop === top, before);
        expect(problems).toEqual([]);
        await page.close();
    });
});
