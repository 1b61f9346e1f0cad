import { mkdir } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, it } from 'vitest';
import { callsOf, openBarPage, type BarPageOptions, SIGNED_IN as SHARED_SIGNED_IN } from './support/barPage';
import { useBuiltPage } from './support/builtPage';

const artifactsDir = fileURLToPath(new URL('./artifacts', import.meta.url));

const SIGNED_IN = {
    ...SHARED_SIGNED_IN,
    get_memos: { items: [], hasMore: false },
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

    it('shows a reply that arrived after Escape closed the chat, whether it came before or after reopening', async () => {
        const { page, problems } = await open({ answers: { ...SIGNED_IN, chat_with_ai: null }, window: {} });
        await page.evaluate(() => {
            const held = window as unknown as { __releaseReply?: (answer: unknown) => void };
            window.__fakeShell!.handle('chat_with_ai', (args) =>
                args.action === 'chat' ? new Promise((resolve) => (held.__releaseReply = resolve)) : null,
            );
        });
        const release = (reply: string) =>
            page.evaluate(
                (text) => (window as unknown as { __releaseReply(answer: unknown): void }).__releaseReply({ ok: true, reply: text }),
                reply,
            );
        const ask = async (question: string) => {
            const composer = await openChat(page);
            await page.keyboard.type(question);
            await page.keyboard.press('Enter');
            await page.getByText('正在思考...').waitFor();
            await page.keyboard.press('Escape');
            await composer.waitFor({ state: 'detached' });
        };

        await ask('第一问');
        // Still pending: the composer is disabled and takes no focus.
        await page.getByRole('button', { name: '与我对话' }).click();
        await page.getByText('正在思考...').waitFor();
        await expect(page.locator('[data-zemlo-chat-composer="panel"]').isDisabled()).resolves.toBe(true);
        await release('重新打开后才到的答');
        await page.getByText('重新打开后才到的答').waitFor();
        await page.keyboard.press('Escape');

        await ask('第二问');
        await release('关着时到的答');
        const composer = await openChat(page);
        await page.getByText('关着时到的答').waitFor();
        for (const text of ['第一问', '重新打开后才到的答', '第二问']) expect(await page.getByText(text).count()).toBe(1);
        expect(await page.getByText('正在思考...').count()).toBe(0);
        await expect(composer.isEnabled()).resolves.toBe(true);
        const stored = await page.evaluate(() => JSON.parse(sessionStorage.getItem('zemlo.chat.session') ?? '[]') as { content: string }[]);
        expect(stored.map((entry) => entry.content)).toEqual(['第一问', '重新打开后才到的答', '第二问', '关着时到的答']);
        expect(problems).toEqual([]);
        await page.close();
    });

    it('stops the microphone when Escape or Tab closes the chat while it is held', async () => {
        const { page } = await open({
            answers: { ...SIGNED_IN, start_voice_input: null, stop_voice_input: '搜索 天气' },
            window: {},
        });
        const voice = () =>
            page.evaluate(() => window.__fakeShell!.calls.map((c) => c.cmd).filter((c) => c.endsWith('voice_input')));
        const stops = () => page.evaluate(() => window.__fakeShell!.calls.filter((c) => c.cmd === 'stop_voice_input').length);
        for (const [round, key] of ['Escape', 'Tab'].entries()) {
            const composer = await openChat(page);
            const box = (await page.getByRole('button', { name: '按住说话' }).boundingBox())!;
            await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
            await page.mouse.down();
            await page.waitForFunction(() => document.querySelector('[aria-label="按住说话"]')?.getAttribute('aria-pressed') === 'true');
            await page.keyboard.press(key);
            await expect.poll(stops).toBe(round + 1);
            await composer.waitFor({ state: 'detached' });
            await page.mouse.up();
            if (key === 'Tab') await page.keyboard.press('Escape');
        }
        await page.waitForTimeout(200);
        expect(await voice()).toEqual(['start_voice_input', 'stop_voice_input', 'start_voice_input', 'stop_voice_input']);
        // What the microphone heard is dropped with the chat: no search ran.
        expect(await page.getByText('[已执行] 搜索 天气').count()).toBe(0);
        expect(await page.locator('[data-component="NAV-002"]').count()).toBe(0);
        await page.close();
    });

    it('gives the next user an empty chat that sends nothing of the last one', async () => {
        const { page, problems } = await open({
            answers: {
                ...SIGNED_IN,
                auth_logout: null,
                auth_send_email_code: { verificationId: 'v2', expiresIn: 600, isUser: true },
                auth_verify_email_code: { uid: 'u2', email: 'bo@example.com', isNewUser: false },
                chat_with_ai: { ok: true, reply: '收到' },
            },
            window: {},
        });
        await openChat(page);
        await page.keyboard.type('A 的秘密');
        await page.keyboard.press('Enter');
        await page.getByText('收到').waitFor();
        await page.keyboard.press('Escape');

        await page.getByRole('button', { name: '账户' }).click();
        await page.getByRole('button', { name: '退出登录' }).click();
        await page.getByRole('button', { name: '登录' }).waitFor();
        expect(await page.evaluate(() => [sessionStorage.getItem('zemlo.chat.session'), sessionStorage.getItem('zemlo.chat.owner')])).toEqual([null, null]);

        await page.getByRole('button', { name: '登录' }).click();
        await page.getByRole('button', { name: '点击登录' }).click();
        await page.getByLabel('邮箱', { exact: true }).fill('bo@example.com');
        await page.keyboard.press('Enter');
        await page.waitForFunction(() => document.activeElement?.getAttribute('aria-label') === '验证码第 1 位');
        await page.keyboard.type('135790');
        await page.waitForSelector('[role="dialog"][aria-label="邮箱登录"]', { state: 'detached' });

        await openChat(page);
        await page.getByText('登录后能按你的目标开场；现在也能先聊。').or(page.getByText('有目标或待办时，我会直接给你可点的下一步。')).waitFor();
        expect(await page.getByText('A 的秘密').count()).toBe(0);
        await page.keyboard.type('B 的问题');
        await page.keyboard.press('Enter');
        await page.getByText('收到').waitFor();
        await page.keyboard.press('Escape');
        await page.waitForFunction(() => window.__fakeShell!.calls.some((c) => c.args.action === 'endSession' && c.args.uid === 'u2'));

        const calls = await callsOf(page, 'chat_with_ai');
        const ofB = calls.filter((args) => args.uid === 'u2');
        expect(ofB.filter((args) => args.action !== 'openingInsight')).toEqual([
            { action: 'chat', uid: 'u2', messages: [{ role: 'user', content: 'B 的问题' }] },
            { action: 'endSession', uid: 'u2', messages: [{ role: 'user', content: 'B 的问题' }, { role: 'assistant', content: '收到' }] },
        ]);
        expect(calls.filter((args) => args.uid !== 'u1' && JSON.stringify(args).includes('A 的秘密'))).toEqual([]);
        expect(problems).toEqual([]);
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
