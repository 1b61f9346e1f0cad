import { mkdir } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, it } from 'vitest';
import { callsOf, openBarPage, type BarPageOptions, SIGNED_IN } from './support/barPage';
import { useBuiltPage } from './support/builtPage';

const artifactsDir = fileURLToPath(new URL('./artifacts', import.meta.url));

function today(): string {
    const d = new Date();
    const pad = (n: number) => String(n).padStart(2, '0');
    return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

describe('the bar in Chromium with the fake shell', () => {
    const built = useBuiltPage();

    beforeAll(async () => {
        await mkdir(artifactsDir, { recursive: true });
    });

    const open = (options: BarPageOptions = {}) =>
        openBarPage(built.browser.context, built.server.url, built.shellScript, options);

    const toastText = (page: Page) => page.locator('[role="status"]').first().textContent();

    it('draws the 450 × 48 pill with the due-todo badge, "99+" above 99', async () => {
        const todos = Array.from({ length: 120 }, (_, i) => ({
            id: `t${i}`,
            content: `待办 ${i}`,
            isTodo: true,
            isDone: false,
            dueDate: today(),
            updatedAt: '2026-01-01T00:00:00.000Z',
        }));
        const { page, problems } = await open({
            answers: { ...SIGNED_IN, get_memos: { items: todos, hasMore: false } },
        });
        const badge = page.locator('[data-component="BADGE-DUE"]');
        await expect(badge.textContent()).resolves.toBe('99+');
        expect(await page.locator('[data-component="NAV-001"]').boundingBox()).toEqual({
            x: 8,
            y: 8,
            width: 450,
            height: 48,
        });
        expect(await page.getByRole('button', { name: '正事，120 条待办到期' }).count()).toBe(1);
        const red = await badge.evaluate((el) => getComputedStyle(el).backgroundColor);
        expect(red).toBe('rgb(255, 59, 48)');
        await page.screenshot({ path: `${artifactsDir}/bar-badge.png`, omitBackground: true });
        expect(problems).toEqual([]);
        await page.close();
    });

    it('asks the window for 1080 × 760 for the tools and 466 × 548 for the notebook, top-left kept', async () => {
        const { page } = await open({
            answers: { get_memos: { items: [], hasMore: false } },
            window: { scale: 2, position: { x: 40, y: 24 }, workAreaHeight: 1040 },
        });
        const win = () => page.evaluate(() => window.__fakeWindow!.state);

        await page.getByRole('button', { name: '与我对话' }).click();
        await page.waitForSelector('[data-zemlo-chat-composer="panel"]');
        await page.waitForFunction(() => window.__fakeWindow!.state.size.height === 548);

        await page.getByRole('button', { name: '常用工具' }).click();
        await page.waitForFunction(() => window.__fakeWindow!.state.size.width === 1080);
        expect(await win()).toMatchObject({
            size: { width: 1080, height: 760 },
            position: { x: 40, y: 24 },
            resizable: true,
            min: { width: 466, height: 248 },
            max: { width: 1200, height: 936 },
        });
        await page.waitForSelector('section[aria-label="效率工具"]');
        await page.screenshot({ path: `${artifactsDir}/bar-tools.png`, omitBackground: true });

        await page.getByRole('button', { name: '正事' }).click();
        await page.waitForFunction(() => window.__fakeWindow!.state.size.width === 466);
        expect(await win()).toMatchObject({
            size: { width: 466, height: 548 },
            position: { x: 40, y: 24 },
        });
        const sizes = await page.evaluate(() => window.__fakeWindow!.sizeRequests);
        expect(sizes.slice(-2)).toEqual([
            { width: 1080, height: 760 },
            { width: 466, height: 548 },
        ]);
        // A size change leaves the top-left corner where it is: the window is never moved for it.
        expect(await page.evaluate(() => window.__fakeWindow!.positionRequests)).toEqual([]);
        await page.waitForSelector('section[aria-label="笔记本"]');
        await page.screenshot({ path: `${artifactsDir}/bar-notebook.png`, omitBackground: true });

        // The notebook has no close button: Escape leaves it.
        await page.keyboard.press('Escape');
        await page.waitForFunction(() => window.__fakeWindow!.state.size.height === 76);
        expect((await win()).position).toEqual({ x: 40, y: 24 });
        await page.close();
    });

    it('puts the real focus into the panel’s first field', async () => {
        // Signed in, the notebook opens on the todo composer.
        const { page } = await open({
            answers: { ...SIGNED_IN, get_memos: { items: [], hasMore: false } },
            window: {},
        });
        await page.getByRole('button', { name: '正事' }).click();
        await page.waitForSelector('[data-zemlo-first-field]');
        // as the native side does once the webview is the key window
        await page.evaluate(() => window.dispatchEvent(new Event('zemlo-native-key-ready')));
        expect(await page.evaluate(() => document.activeElement?.hasAttribute('data-zemlo-first-field'))).toBe(true);
        await page.keyboard.type('买牛奶');
        expect(await page.locator('[data-zemlo-first-field]').inputValue()).toBe('买牛奶');

        // Tab walks on to the coach chat and lands in its composer
        await page.keyboard.press('Tab');
        await page.waitForSelector('[data-zemlo-chat-composer="panel"]');
        await page.waitForFunction(() =>
            document.activeElement?.matches('[data-zemlo-chat-composer="panel"]'),
        );
        await page.keyboard.press('Escape');
        await page.waitForFunction(() => !document.querySelector('[data-zemlo-chat-composer]'));
        await page.close();
    });

    it('tells the user when the global shortcut is taken', async () => {
        const { page } = await open({
            rejects: { 'plugin:global-shortcut|register': 'Alt+Space 快捷键注册失败: 已被占用' },
        });
        await page.waitForSelector('text=Alt+Space 已被占用，换一个快捷键后再试');
        expect(await toastText(page)).toBe('Alt+Space 已被占用，换一个快捷键后再试');
        await page.waitForTimeout(400);
        await page.screenshot({ path: `${artifactsDir}/bar-shortcut-taken.png`, omitBackground: true });
        await page.close();
    });

    it('signs in with an e-mail code and welcomes the user back', async () => {
        const { page, problems } = await open({
            answers: {
                auth_get_current_user: null,
                auth_send_email_code: { verificationId: 'v1', expiresIn: 600, isUser: true },
                auth_verify_email_code: { uid: 'u1', email: 'lin@example.com', isNewUser: false },
                get_user_profile: { exists: true, profile: { selectedOccupations: ['finance'] } },
                get_bookmarks: { items: [] },
                get_news: { items: [], related: [], world: [] },
                get_memos: { items: [], hasMore: false },
            },
            window: {},
        });
        await page.getByRole('button', { name: '登录' }).click();
        await page.getByRole('button', { name: '点击登录' }).click();
        await page.waitForFunction(() => window.__fakeWindow!.state.size.height === 418);
        const email = page.getByLabel('邮箱', { exact: true });
        await expect(email.evaluate((el) => el === document.activeElement)).resolves.toBe(true);
        await email.fill('lin@example');
        await page.getByRole('button', { name: '发送验证码' }).click();
        await page.waitForSelector('text=请输入有效的邮箱地址');

        await email.fill(' lin@example.com ');
        await page.keyboard.press('Enter');
        await page.waitForSelector('text=已发送至 lin@example.com');
        await page.waitForFunction(() => document.activeElement?.getAttribute('aria-label') === '验证码第 1 位');
        await page.screenshot({ path: `${artifactsDir}/bar-sign-in.png`, omitBackground: true });
        await page.keyboard.type('246810');

        await page.waitForSelector('text=欢迎回来');
        expect(await callsOf(page, 'auth_verify_email_code')).toEqual([
            { verificationId: 'v1', code: '246810', email: 'lin@example.com' },
        ]);
        await page.waitForTimeout(400);
        await page.screenshot({ path: `${artifactsDir}/bar-welcome.png`, omitBackground: true });
        await page.waitForSelector('[role="dialog"][aria-label="邮箱登录"]', { state: 'detached' });
        await expect(page.getByRole('button', { name: '账户' }).textContent()).resolves.toBe('L');
        expect(problems).toEqual([]);
        await page.close();
    });

    it('keeps 下一步 where it was while chips of the preference picker are picked', async () => {
        const { page, problems } = await open({ answers: SIGNED_IN, window: {} });
        await page.getByRole('button', { name: '账户' }).click();
        await page.getByRole('button', { name: /偏好设置/ }).click();
        const next = page.getByRole('button', { name: '下一步' });
        // Where the button and the card stand once the card has risen into place.
        const place = async (step: string) => {
            const card = page.getByRole('dialog', { name: step });
            await card.waitFor();
            await page.waitForTimeout(300);
            return { card: await card.boundingBox(), next: await next.boundingBox() };
        };
        const pickAll = async (step: string, labels: string[]) => {
            const before = await place(step);
            for (const label of labels) {
                await page.getByRole('button', { name: label, exact: true }).click();
                expect(await place(step), `after ${label}`).toEqual(before);
            }
        };

        // 开发者 is chosen already; 其他 brings its text field
        await pickAll('改偏好设置', ['设计师', '其他', '设计师', '跨境 / 出海']);
        await page.getByLabel('你的职业').fill('独立摄影师');
        await next.click();
        await pickAll('细分方向', ['前端', '后端', '全栈', '跨境电商', '海外营销']);
        await next.click();
        await pickAll('关注主题', ['AI', '金融', '设计趋势', '职业发展']);
        expect(problems).toEqual([]);
        await page.close();
    });

    it('the account menu’s colour and font size change the computed theme', async () => {
        const { page } = await open({ answers: SIGNED_IN, window: {} });
        await page.getByRole('button', { name: '账户' }).click();
        const menu = page.getByRole('dialog', { name: '账户' });
        await menu.waitFor();
        const look = () =>
            menu.evaluate((el) => {
                const probe = document.createElement('div');
                probe.style.fontSize = 'var(--text-zemlo-body)';
                document.body.append(probe);
                const body = getComputedStyle(probe).fontSize;
                probe.remove();
                return { background: getComputedStyle(el).backgroundColor, body };
            });
        expect(await look()).toEqual({ background: 'rgb(238, 238, 238)', body: '15px' });

        await page.getByRole('button', { name: '蓝色' }).click();
        await page.getByRole('button', { name: '大' }).click();
        expect(await look()).toEqual({ background: 'rgb(173, 244, 255)', body: '16.875px' });
        await page.screenshot({ path: `${artifactsDir}/bar-account.png`, omitBackground: true });

        // the next panel opens in the chosen colour
        await page.keyboard.press('Escape');
        await page.getByRole('button', { name: '今日消息' }).click();
        const paper = await page
            .locator('section[aria-label="Zemlo 日报"]')
            .evaluate((el) => getComputedStyle(el).backgroundColor);
        expect(paper).toBe('rgb(173, 244, 255)');
        await page.close();
    });
});
