import type { Page } from 'playwright-core';

export const TOOLS_PANEL = 'section[aria-label="效率工具"]';

/** Opens the tools panel from the bar and waits until its search field has the focus. */
export async function openToolsPanel(page: Page): Promise<void> {
    await page.getByRole('button', { name: '常用工具' }).click();
    await page.waitForSelector(`${TOOLS_PANEL} ul li`);
    await page.waitForFunction(() => document.activeElement?.getAttribute('aria-label') === '搜索工具');
}

/** Finds a tool by its name through the search and opens its card. */
export async function openTool(page: Page, name: string): Promise<void> {
    await page.getByLabel('搜索工具').fill(name);
    await page.locator(`${TOOLS_PANEL} li button`, { hasText: name }).first().click();
    await page.waitForSelector(`${TOOLS_PANEL} h2:text-is("${name}")`);
}

export async function backToList(page: Page): Promise<void> {
    await page.getByRole('button', { name: '返回列表' }).click();
    await page.waitForSelector(`${TOOLS_PANEL} [aria-label="搜索工具"]`);
}

/** Replaces the clipboard service's answer, optionally after a delay. */
export function scriptClipboard(page: Page, text: string | null, delayMs = 0): Promise<void> {
    return page.evaluate(
        ([value, delay]) => {
            window.__fakeShell!.handle(
                'plugin:clipboard-manager|read_text',
                () => new Promise((resolve) => setTimeout(() => resolve(value), delay as number)),
            );
        },
        [text, delayMs] as const,
    );
}
