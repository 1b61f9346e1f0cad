import { mkdir } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, it } from 'vitest';
import { callsOf, openBarPage, SIGNED_IN as SHARED_SIGNED_IN } from './support/barPage';
import { useBuiltPage } from './support/builtPage';
import { bookmarkRecord, navigatorCatalog, userSite } from '../test/navigatorFixtures';

const artifactsDir = fileURLToPath(new URL('./artifacts', import.meta.url));

const SIGNED_IN = {
    ...SHARED_SIGNED_IN,
    get_memos: { items: [], hasMore: false },
    upsert_website_recent: { ok: true, action: 'inserted', trimmed: null, skipped: null },
    'plugin:opener|open_url': null,
    check_website: { normalizedUrl: null, exact: null, similar: [], ownPending: null },
};

const HIGHLIGHTED_NAME = '[data-kb-active="true"] [data-component="SITE-CARD"] button span span';

// The highlight is drawn once React has handled the key; a press that moved two entries never
// shows the expected one and fails here.
async function expectHighlight(page: Page, name: string): Promise<void> {
    await page.waitForFunction(
        ({ selector, name }) => document.querySelector(selector)?.textContent === name,
        { selector: HIGHLIGHTED_NAME, name },
        { timeout: 5_000 },
    );
}

describe('the navigator in Chromium with the fake shell', () => {
    const built = useBuiltPage();

    beforeAll(async () => {
        await mkdir(artifactsDir, { recursive: true });
    });

    async function openNavigator() {
        const { page, problems } = await openBarPage(
            built.browser.context,
            built.server.url,
            built.shellScript,
            {
                catalog: navigatorCatalog(),
                window: {},
                answers: {
                    ...SIGNED_IN,
                    get_bookmarks: {
                        items: [bookmarkRecord('mdn', 'MDN', 'https://developer.mozilla.org/')],
                    },
                    user_website_api: {
                        items: [userSite('m1', '团队周报', 'https://weekly.example.com/')],
                    },
                },
            },
        );
        await page.getByRole('button', { name: '网站导航' }).click();
        // Site cards appear once the downloaded catalogue is in place; what the user types goes to
        // the search field once it has the focus.
        await page.waitForSelector('section[aria-label="网站导航"] [data-component="SITE-CARD"]');
        await page.waitForFunction(() => document.activeElement?.getAttribute('aria-label') === '搜索网站');
        return { page, problems };
    }

    it('takes the keys in its search field; each arrow press moves one entry, wrapping; Enter opens', async () => {
        const { page, problems } = await openNavigator();
        await page.waitForFunction(
            () => document.activeElement?.getAttribute('aria-label') === '搜索网站',
        );
        expect(await page.evaluate(() => (document.activeElement as HTMLInputElement).type)).toBe(
            'search',
        );
        await expectHighlight(page, 'Figma');
        await page.waitForTimeout(400);
        await page.screenshot({ path: `${artifactsDir}/navigator-categories.png` });

        const steps = [
            ['ArrowDown', 'Sketch'],
            ['ArrowDown', 'Postman'],
            ['ArrowDown', 'Figma'],
            ['ArrowUp', 'Postman'],
            ['ArrowUp', 'Sketch'],
        ] as const;
        for (const [key, name] of steps) {
            await page.keyboard.press(key);
            await expectHighlight(page, name);
        }
        // A late second move would show now: Enter must still open the entry seen last.
        await page.keyboard.press('Enter');
        await page.waitForFunction(() =>
            window.__fakeShell!.calls.some((c) => c.cmd === 'plugin:opener|open_url'),
        );
        expect(await callsOf(page, 'plugin:opener|open_url')).toEqual([
            { url: 'https://sketch.com/' },
        ]);
        expect(await callsOf(page, 'upsert_website_recent')).toEqual([
            {
                uid: 'u1',
                website: {
                    websiteId: 'sketch',
                    url: 'https://sketch.com/',
                    name: 'Sketch',
                    icon: '',
                    category: 'dev__web__ui',
                    occupations: [],
                },
            },
        ]);
        expect(await callsOf(page, 'log_user_action')).toContainEqual({
            uid: 'u1',
            action: 'open_website',
            target: 'sketch',
            metadata: {},
        });
        expect(problems).toEqual([]);
        await page.close();
    });

    it('searches as the user types, and shows the favourites', async () => {
        const { page, problems } = await openNavigator();
        // One input, as an input method commits it.
        await page.keyboard.insertText('设计');
        await page.waitForFunction(
            () => document.querySelectorAll('[data-component="SITE-CARD"]').length === 2,
        );
        await page.keyboard.press('ArrowDown');
        await expectHighlight(page, 'Sketch');
        await page.waitForTimeout(400);
        await page.screenshot({ path: `${artifactsDir}/navigator-search.png` });

        await page.getByRole('button', { name: '个人常用', exact: true }).click();
        await page.getByRole('button', { name: '团队周报', exact: true }).waitFor();
        await page.getByRole('button', { name: 'MDN', exact: true }).waitFor();
        expect(await page.getByRole('searchbox', { name: '搜索网站' }).inputValue()).toBe('');
        await page.waitForTimeout(400);
        await page.screenshot({ path: `${artifactsDir}/navigator-favourites.png` });
        expect(problems).toEqual([]);
        await page.close();
    });

    it('keeps Escape and Tab inside the add-site dialog; the panel stays open', async () => {
        const { page, problems } = await openNavigator();
        await page.keyboard.type('notes.example.org');
        await page.getByText('没找到这个站').waitFor();
        await page.getByRole('button', { name: '添加到我的站点' }).click();
        const dialog = page.getByRole('dialog', { name: '添加站点' });
        await dialog.waitFor();
        await page.waitForFunction(() =>
            document.querySelector('[role="dialog"]')?.contains(document.activeElement),
        );
        expect(await dialog.getByPlaceholder('例如：Figma').inputValue()).toBe('notes.example.org');
        await page.waitForTimeout(400);
        await page.screenshot({ path: `${artifactsDir}/navigator-add-site.png` });

        for (let i = 0; i < 12; i++) {
            await page.keyboard.press(i % 3 === 2 ? 'Shift+Tab' : 'Tab');
            expect(
                await page.evaluate(() =>
                    document.querySelector('[role="dialog"]')?.contains(document.activeElement),
                ),
            ).toBe(true);
        }
        expect(await page.locator('section[aria-label="网站导航"]').count()).toBe(1);

        await page.keyboard.press('Escape');
        await dialog.waitFor({ state: 'detached' });
        expect(await page.locator('section[aria-label="网站导航"]').count()).toBe(1);
        // Back in the panel, Escape is the bar's again and closes it.
        await page.keyboard.press('Escape');
        await page.locator('section[aria-label="网站导航"]').waitFor({ state: 'detached' });
        expect(problems).toEqual([]);
        await page.close();
    });
});
