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
 * Clicks the centre of `selector` every 50 ms until `done` holds (and for 300 ms after, while a
 * result is drawn) and gives the longest time a click waited before the page took it: from the
 * moment the browser received it (its timeStamp) to its handler.
 */
export async function longestClickWait(page: Page, selector: string, done: () => Promise<boolean>, timeoutMs: number): Promise<number> {
    await page.evaluate(() => {
        const waits: number[] = [];
        (window as { __clickWaits?: number[] }).__clickWaits = waits;
        document.addEventListener('click', (event) => waits.push(performance.now() - event.timeStamp), true);
    });
    const box = (await page.locator(selector).first().boundingBox())!;
    const click = () => page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    const deadline = Date.now() + timeoutMs;
    while (!(await done())) {
        if (Date.now() > deadline) throw new Error(`still working after ${timeoutMs} ms`);
        await click();
        await page.waitForTimeout(50);
    }
    for (let i = 0; i < 6; i++) {
        await click();
        await page.waitForTimeout(50);
    }
    const waits = await page.evaluate(() => (window as { __clickWaits?: number[] }).__clickWaits!);
    if (waits.length < 6) throw new Error(`only ${waits.length} clicks arrived`);
    return Math.max(...waits);
}
