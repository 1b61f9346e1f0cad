import type { BrowserContext, Page } from 'playwright-core';
import type {} from '../../test/fakeShell.browser';
import type { FakeWindowOptions } from '../../test/fakeWindow';

export interface BarPageOptions {
    /** Answers of the fake shell, set before any page script runs. */
    answers?: Record<string, unknown>;
    /** Commands that reject with the given text. */
    rejects?: Record<string, string>;
    /** A window behind the window service; the viewport follows its size. */
    window?: Omit<FakeWindowOptions, 'onResize'>;
    colorScheme?: 'light' | 'dark';
    /** The page's clock starts at this time and runs on from there. */
    now?: Date;
    /** The web catalogue the page downloads; a one-category stub when absent. */
    catalog?: unknown;
    /** Fix the viewport at this size instead of following the fake window. */
    viewport?: { width: number; height: number };
    /** Runs before the page loads, after the fake shell's answers are set up. */
    setUp?: (page: Page) => Promise<void>;
}

/** Answers a bar needs to run quietly inside the shell. */
export const SHELL_BASICS: Record<string, unknown> = {
    settings_ping: 'pong',
    window_ready_show: null,
    window_float: null,
    window_clear_float_guard: null,
    window_is_foreground: true,
    window_steal_focus: { isKeyWindow: true, webviewFirstResponder: true },
    stop_speaking: null,
    log_user_action: null,
    list_installed_browsers: [],
    'plugin:app|version': '1.0.0',
    'plugin:autostart|is_enabled': false,
    'plugin:global-shortcut|is_registered': false,
    'plugin:global-shortcut|register': null,
    'plugin:global-shortcut|unregister': null,
};

/** A signed-in user with a profile and nothing stored yet. */
export const SIGNED_IN: Record<string, unknown> = {
    auth_get_current_user: { uid: 'u1', email: 'lin@example.com', isNewUser: false },
    get_user_profile: { exists: true, profile: { selectedOccupations: ['developer'] } },
    get_bookmarks: { items: [] },
    get_news: { items: [], related: [], world: [] },
};

/**
 * What the bar asks by itself whatever panel is open: the silent update check on its timer,
 * and the newspaper's edition loaded ahead while the page idles.
 */
export const BAR_BACKGROUND = ['plugin:app|version', 'plugin:updater|check', 'get_newspaper_edition', 'get_news'];

/**
 * Whether `url` is the web catalogue, which the bar fetches by itself once the page idles and
 * `openBarPage` answers. A test that records the requests leaving the page leaves it to that answer.
 */
export const isCatalogRequest = (url: string): boolean => new URL(url).pathname.endsWith('/catalog.json');

/** Opens the built bar page with the fake shell (and window) in place. */
export async function openBarPage(
    context: BrowserContext,
    url: string,
    shellScript: string,
    options: BarPageOptions = {},
): Promise<{ page: Page; problems: string[] }> {
    const page = await context.newPage();
    const problems: string[] = [];
    page.on('pageerror', (error) => problems.push(`pageerror: ${error.message}`));
    page.on('console', (message) => {
        if (message.type() === 'error') problems.push(`console: ${message.text()}`);
    });
    if (options.colorScheme) await page.emulateMedia({ colorScheme: options.colorScheme });
    if (options.now) await page.clock.install({ time: options.now });
    await page.route((url) => isCatalogRequest(url.href), (route) =>
        route.fulfill({
            json: options.catalog ?? {
                version: 'e2e',
                updatedAt: '2025-01-01',
                categories: [{ id: 'dev', label: '开发', sections: [] }],
            },
        }),
    );
    if (options.viewport) await page.setViewportSize(options.viewport);
    await page.exposeFunction('__followWindow', (width: number, height: number) =>
        options.viewport
            ? undefined
            : page.setViewportSize({ width: Math.round(width), height: Math.round(height) }),
    );
    await page.addInitScript({ content: shellScript });
    await page.addInitScript(
        ({ answers, rejects, windowOptions }) => {
            // The browser profile is shared by the tests: each page starts with empty storage.
            if (sessionStorage.getItem('zemlo-e2e-page') === null) {
                localStorage.clear();
                sessionStorage.setItem('zemlo-e2e-page', '1');
            }
            const shell = window.__fakeShell!;
            for (const [cmd, value] of Object.entries(answers)) shell.answer(cmd, value);
            for (const [cmd, reason] of Object.entries(rejects)) shell.reject(cmd, reason);
            if (windowOptions) {
                const follow = (window as unknown as { __followWindow(w: number, h: number): void })
                    .__followWindow;
                window.__installFakeWindow!({
                    ...windowOptions,
                    onResize: (size) => follow(size.width, size.height),
                });
            }
        },
        {
            answers: { ...SHELL_BASICS, ...options.answers },
            rejects: options.rejects ?? {},
            windowOptions: options.window ?? null,
        },
    );
    await options.setUp?.(page);
    await page.goto(url);
    await page.waitForSelector('[data-component="NAV-001"]');
    return { page, problems };
}

/** The calls the page made so far, by command. */
export function callsOf(page: Page, cmd: string): Promise<Record<string, unknown>[]> {
    return page.evaluate(
        (name) => window.__fakeShell!.calls.filter((c) => c.cmd === name).map((c) => c.args),
        cmd,
    );
}
