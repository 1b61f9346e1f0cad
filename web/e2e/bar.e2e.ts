import { mkdir } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import type {} from '../test/fakeShell.browser';
import { SHELL_BASICS } from './support/barPage';
import { useBuiltPage } from './support/builtPage';

const artifactsDir = fileURLToPath(new URL('./artifacts', import.meta.url));

describe('the bar page in Chromium', () => {
    const built = useBuiltPage();

    // Opens the built page with the fake shell in place before any page script runs;
    // `answers` are set up front so the start-up calls already see them.
    async function openBar(answers: Record<string, unknown>) {
        const page = await built.browser.context.newPage();
        const problems: string[] = [];
        page.on('pageerror', (error) => problems.push(`pageerror: ${error.message}`));
        page.on('console', (message) => {
            if (message.type() === 'error') problems.push(`console: ${message.text()}`);
        });
        page.on('requestfailed', (request) => problems.push(`requestfailed: ${request.url()}`));
        // The catalogue comes from the product's web site, stood in for here.
        await page.route('**/catalog.json', (route) =>
            route.fulfill({
                json: {
                    version: 'e2e',
                    updatedAt: '2025-01-01',
                    categories: [{ id: 'dev', label: '开发', sections: [] }],
                },
                headers: { 'access-control-allow-origin': '*' },
            }),
        );
        await page.addInitScript({ content: built.shellScript });
        await page.addInitScript((table) => {
            for (const [cmd, value] of Object.entries(table)) {
                window.__fakeShell!.answer(cmd, value);
            }
        }, answers);
        await page.goto(built.server.url);
        return { page, problems };
    }

    // The start-up calls in order; the bar's other calls (window size, shortcut) run beside them.
    async function callsOnceShown(page: Page, lastCommand: string) {
        await page.waitForFunction(
            (cmd) => window.__fakeShell!.commands().includes(cmd),
            lastCommand,
        );
        const startUp = [
            'settings_ping',
            'auth_get_current_user',
            'window_ready_show',
            'plugin:window|show',
        ];
        return page.evaluate(
            (names) => window.__fakeShell!.calls.filter((call) => names.includes(call.cmd)),
            startUp,
        );
    }

    it('draws the bar transparently at its place and then asks to be shown', async () => {
        const { page, problems } = await openBar({
            settings_ping: 'pong',
            window_ready_show: null,
        });

        // The stores start once the bar has been painted and the window asked for.
        const calls = await callsOnceShown(page, 'auth_get_current_user');
        expect(calls).toEqual([
            { cmd: 'window_ready_show', args: {} },
            { cmd: 'settings_ping', args: {} },
            { cmd: 'auth_get_current_user', args: {} },
        ]);

        expect(await page.title()).toBe('Zemlo Tarvo');
        expect(await page.locator('html').getAttribute('lang')).toBe('zh-CN');
        const pill = page.locator('[data-component="NAV-001"]');
        expect(await pill.getByPlaceholder('与我对话').count()).toBe(1);
        expect(await pill.boundingBox()).toEqual({ x: 8, y: 8, width: 450, height: 48 });
        expect(await page.locator('[data-zemlo-key-sink]').boundingBox()).toEqual({
            x: 8,
            y: 8,
            width: 1,
            height: 1,
        });

        const surfaces = await page.evaluate(() =>
            ['html', 'body', '#root', '[data-window]'].map((selector) => {
                const style = getComputedStyle(document.querySelector(selector)!);
                return [selector, style.backgroundColor, style.marginTop];
            }),
        );
        for (const [selector, background, margin] of surfaces) {
            expect([selector, background, margin]).toEqual([selector, 'rgba(0, 0, 0, 0)', '0px']);
        }
        const mark = await page.locator('[data-component="NAV-001"] img').evaluate(
            (img: HTMLImageElement) => img.complete && img.naturalWidth,
        );
        expect(mark).toBe(64);

        expect(problems).toEqual([]);
        expect(built.server.fallbacks).toEqual([]);

        await mkdir(artifactsDir, { recursive: true });
        await page.screenshot({ path: `${artifactsDir}/bar.png`, omitBackground: true });
        await page.close();
    });

    // The pill is written into the page file so the first paint needs no script; the page's
    // own render replaces it and must not change a pixel.
    it('paints the same bar from the page file alone as once the page has rendered it', async () => {
        const shot = async (page: Page) => {
            await page.waitForFunction(() =>
                Array.from(document.images).every((img) => img.complete && img.naturalWidth > 0),
            );
            return page.locator('[data-zemlo-bar]').screenshot({ omitBackground: true });
        };

        const bare = await built.browser.context.newPage();
        await bare.route('**/assets/*.js', (route) =>
            route.fulfill({ body: '', contentType: 'text/javascript' }),
        );
        await bare.goto(built.server.url);
        expect(await bare.locator('[data-component]').count()).toBe(0);
        expect(await bare.locator('[data-zemlo-bar]').boundingBox()).toEqual({
            x: 8,
            y: 8,
            width: 450,
            height: 48,
        });
        const firstPaint = await shot(bare);
        await bare.close();

        const { page, problems } = await openBar(SHELL_BASICS);
        await callsOnceShown(page, 'window_ready_show');
        const rendered = await shot(page);
        expect(problems).toEqual([]);
        await page.close();

        expect(rendered.equals(firstPaint)).toBe(true);
    });

    it('shows its own window through the shell when window_ready_show is refused', async () => {
        // window_ready_show and plugin:window|show keep the fake's "not found" rejection.
        const { page, problems } = await openBar({ settings_ping: 'pong' });

        await callsOnceShown(page, 'auth_get_current_user');
        const calls = await callsOnceShown(page, 'plugin:window|show');
        expect(calls[0]).toEqual({ cmd: 'window_ready_show', args: {} });
        // The fallback, the ping and the session question follow in whichever order their answers
        // allow: the refusal may be known before the page's own script runs.
        expect(calls.slice(1)).toEqual(
            expect.arrayContaining([
                { cmd: 'settings_ping', args: {} },
                { cmd: 'auth_get_current_user', args: {} },
                { cmd: 'plugin:window|show', args: { label: 'main' } },
            ]),
        );
        expect(calls).toHaveLength(4);
        await expect(page.locator('[data-component="NAV-001"]').isVisible()).resolves.toBe(true);
        expect(problems).toEqual([]);
        await page.close();
    });
});
