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

/** Puts a long text into a text area at once, as a paste does (typing it in would take minutes). */
export async function pasteInto(page: Page, label: string, text: string): Promise<void> {
    await page.locator(`textarea[aria-label="${label}"]`).evaluate((area: HTMLTextAreaElement, value) => {
        Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!.call(area, value);
        area.dispatchEvent(new Event('input', { bubbles: true }));
    }, text);
    // the text area lays out its new text in the next frame: that is the browser's own work
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

/**
 * Runs `act`, then clicks the centre of `selector` every 50 ms until `done` holds, and for 300 ms
 * after while a result is drawn. Gives the longest task the page's main thread ran from `act` on
 * (a click waits for at most that) and how many of the clicks the page took.
 */
export async function busiestWhileClicking(
    page: Page,
    selector: string,
    act: () => Promise<void>,
    done: () => Promise<boolean>,
    timeoutMs: number,
): Promise<{ longestTaskMs: number; clicks: number; taken: number }> {
    await page.evaluate(() => {
        const seen = { longest: 0, taken: 0 };
        (window as { __busy?: typeof seen }).__busy = seen;
        document.addEventListener('click', () => seen.taken++, true);
        new PerformanceObserver((list) => {
            for (const task of list.getEntries()) seen.longest = Math.max(seen.longest, task.duration);
        }).observe({ type: 'longtask' });
    });
    const box = (await page.locator(selector).first().boundingBox())!;
    await act();
    await page.evaluate(() => ((window as { __busy?: { taken: number } }).__busy!.taken = 0));
    let clicks = 0;
    const click = async () => {
        await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
        clicks++;
        await page.waitForTimeout(50);
    };
    const deadline = Date.now() + timeoutMs;
    while (!(await done())) {
        if (Date.now() > deadline) throw new Error(`still working after ${timeoutMs} ms`);
        await click();
    }
    for (let i = 0; i < 6; i++) await click();
    const seen = await page.evaluate(() => (window as { __busy?: { longest: number; taken: number } }).__busy!);
    return { longestTaskMs: seen.longest, clicks, taken: seen.taken };
}
