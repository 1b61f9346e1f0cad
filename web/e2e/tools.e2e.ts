import { readFileSync } from 'node:fs';
import { mkdir } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, it } from 'vitest';
import { callsOf, openBarPage, type BarPageOptions, SIGNED_IN as SHARED_SIGNED_IN } from './support/barPage';
import { useBuiltPage } from './support/builtPage';
import {
    backToList,
    busiestWhileClicking,
    openTool,
    openToolsPanel,
    pasteInto,
    scriptClipboard,
    TOOLS_PANEL,
} from './support/toolsPage';

const artifactsDir = fileURLToPath(new URL('./artifacts', import.meta.url));

const SIGNED_IN = {
    ...SHARED_SIGNED_IN,
    get_memos: { items: [], hasMore: false },
};

const CLIPBOARD = {
    'plugin:clipboard-manager|read_text': null,
    'plugin:clipboard-manager|write_text': null,
    'plugin:opener|open_url': null,
};

const area = (page: Page, label: string) => page.getByRole('textbox', { name: label, exact: true });

// Waits for an element under `selector` whose whole text is `text` (line breaks included).
const waitForText = (page: Page, selector: string, text: string) =>
    page.waitForFunction(
        ([sel, expected]) => Array.from(document.querySelectorAll(sel!)).some((el) => el.textContent === expected),
        [selector, text],
    );

// What each tool is fed and what it must show, run one after another in one panel.
const TOOL_RUNS: { name: string; run(page: Page): Promise<void> }[] = [
    {
        name: '字数统计',
        async run(page) {
            await area(page, '粘贴要统计的文本').fill('Hello 世界\n\nok');
            await expect(page.getByRole('definition').first().textContent()).resolves.toBe('12');
        },
    },
    {
        name: '去重排序',
        async run(page) {
            await area(page, '每行一条，粘贴列表').fill('item10\nitem2\nitem2');
            await page.getByRole('button', { name: '处理' }).click();
            await waitForText(page, '[data-tool-result]', 'item2\nitem10');
        },
    },
    {
        name: '文本去空行',
        async run(page) {
            await area(page, '粘贴文本').fill('a\n\n  \nb');
            await expect(area(page, '结果').inputValue()).resolves.toBe('a\nb');
        },
    },
    {
        name: '去空格换行',
        async run(page) {
            await page.getByRole('button', { name: '示例' }).click();
            await expect(area(page, '整理结果').inputValue()).resolves.toBe('a b\n c');
        },
    },
    {
        name: '大小写转换',
        async run(page) {
            await page.waitForSelector('text=helloWorld');
            await area(page, '输入文本').fill('XMLHttpRequest id2');
            await page.waitForSelector('text=xml_http_request_id_2');
        },
    },
    {
        name: 'Diff 对比',
        async run(page) {
            await area(page, '原文').fill('a\nb\n');
            await area(page, '对照').fill('a\nc\n');
            await page.getByRole('button', { name: '对比' }).click();
            await waitForText(page, '[data-diff="removed"]', '- b\n');
            await waitForText(page, '[data-diff="added"]', '+ c\n');
        },
    },
    {
        name: '正则测试',
        async run(page) {
            await page.waitForSelector('text=匹配 2 处：12、3');
            // catastrophic backtracking is stopped in its worker; the page stays responsive
            await page.getByLabel('正则').fill('(a+)+$');
            await area(page, '待匹配文本').fill(`${'a'.repeat(40)}!`);
            await page.waitForSelector('text=正则执行超时，请简化表达式', { timeout: 5000 });
            await page.getByLabel('标志').fill('i');
            await page.getByLabel('正则').fill('a');
            await page.waitForSelector('[role="alert"]:has-text("global")');
            await page.getByLabel('标志').fill('gi');
            await page.waitForSelector(`text=匹配 40 处：`);
        },
    },
    {
        name: '文本相似度',
        async run(page) {
            await page.getByRole('button', { name: '示例' }).click();
            await page.getByRole('button', { name: '计算' }).click();
            await page.waitForSelector('dd:text-is("57.14%")');
        },
    },
    {
        name: '关键词密度',
        async run(page) {
            await area(page, '正文').fill('数据分析');
            await page.waitForSelector('table[aria-label="关键词密度"] td:text-is("据分")');
        },
    },
    {
        name: '重复行查找',
        async run(page) {
            await page.getByRole('button', { name: '示例' }).click();
            await page.waitForSelector('text=总行 5 · 唯一 3 · 重复行种 2');
            await page.waitForSelector('li:text-is("a ×2")');
        },
    },
    {
        name: 'Markdown 预览',
        async run(page) {
            await page.waitForSelector('article[aria-label="预览"] h1:text-is("标题")');
            await page.waitForSelector('article[aria-label="预览"] strong:text-is("加粗")');
        },
    },
    {
        name: 'Markdown ↔ HTML',
        async run(page) {
            await page.getByRole('button', { name: '载入示例' }).click();
            await page.getByRole('button', { name: '转换', exact: true }).click();
            const output = area(page, '输出（只读）');
            await expect(output.inputValue()).resolves.toContain('<h1>标题</h1>');
            await expect(output.inputValue()).resolves.toContain('<table>');
            await page.getByRole('button', { name: '交换' }).click();
            await page.getByRole('button', { name: '转换', exact: true }).click();
            await page.waitForFunction(() =>
                (document.querySelector('textarea[aria-label="输出（只读）"]') as HTMLTextAreaElement).value.startsWith('# 标题'),
            );
        },
    },
    {
        name: '目录生成',
        async run(page) {
            await page.getByRole('button', { name: '示例' }).click();
            await expect(area(page, '目录输出').inputValue()).resolves.toBe(
                '- [标题 A](#标题-a)\n  - [子 1](#子-1)\n    - [x!](#x)\n  - [子 2](#子-2)',
            );
        },
    },
    {
        name: 'HTML → Markdown',
        async run(page) {
            await page.getByRole('button', { name: '示例' }).click();
            await page.getByRole('button', { name: '转换' }).click();
            await page.waitForSelector('[data-tool-result]:has-text("# 标题")');
            await page.waitForSelector('[data-tool-result]:has-text("- 一项")');
        },
    },
    {
        name: '表格转 Markdown',
        async run(page) {
            await expect(area(page, 'Markdown 表格').inputValue()).resolves.toMatch(/^\| 名称 \| 链接 \|\n\| --- \| --- \|\n\| Zemlo \|/);
        },
    },
    {
        name: 'CSV → Markdown',
        async run(page) {
            await page.getByRole('button', { name: '示例' }).click();
            await expect(area(page, 'Markdown 表格').inputValue()).resolves.toBe(
                '| name | score |\n| --- | --- |\n| 张三 | 90 |\n| 李四 | 85 |',
            );
        },
    },
];

// Read from the sources, so the test follows as tools are added (and skips once all are).
function firstToolWithoutComponent(): { slug: string; name: string } | undefined {
    const source = (file: string) => readFileSync(fileURLToPath(new URL(`../tools/registry/${file}`, import.meta.url)), 'utf8');
    const drawn = new Set([...source('components.ts').matchAll(/^\s*'?([a-z0-9-]+)'?:\s*lazyTool\(/gm)].map((m) => m[1]));
    return [...source('tools.ts').matchAll(/tool\('([^']+)', '([^']+)'/g)]
        .map((m) => ({ slug: m[1]!, name: m[2]! }))
        .find((tool) => !drawn.has(tool.slug));
}

describe('the tools panel in Chromium with the fake shell', () => {
    const built = useBuiltPage();

    beforeAll(async () => {
        await mkdir(artifactsDir, { recursive: true });
    });

    const open = (options: BarPageOptions = {}) =>
        openBarPage(built.browser.context, built.server.url, built.shellScript, {
            window: {},
            ...options,
            answers: { ...CLIPBOARD, ...options.answers },
        });

    it('searches, moves with the arrows, opens with Enter, stars a card and comes back', async () => {
        const { page, problems } = await open({ answers: SIGNED_IN });
        await openToolsPanel(page);
        await expect(page.getByRole('navigation', { name: '工具分类' }).getByRole('button').count()).resolves.toBe(8);
        await page.screenshot({ path: `${artifactsDir}/tools-panel.png` });

        await page.keyboard.type('json');
        const results = page.locator(`${TOOLS_PANEL} ul[aria-label="搜索结果"] > li`);
        await expect(results.count()).resolves.toBeGreaterThan(2);
        await expect(results.nth(0).textContent()).resolves.toContain('JSON 格式化');
        await page.keyboard.press('ArrowDown');
        await page.waitForSelector(`${TOOLS_PANEL} li:nth-child(2) [data-kb-active="true"]`);
        const second = (await results.nth(1).locator('button').first().textContent())!;
        await page.keyboard.press('Enter');
        await page.getByRole('button', { name: '返回列表' }).waitFor();
        expect(second).toContain(await page.locator(`${TOOLS_PANEL} h2`).textContent());

        await backToList(page);
        await expect(page.getByLabel('搜索工具').inputValue()).resolves.toBe('json');
        await page.waitForFunction(() => document.activeElement?.getAttribute('aria-label') === '搜索工具');

        await results.nth(0).getByRole('button', { name: '收藏' }).click();
        await results.nth(0).getByRole('button', { name: '取消收藏' }).waitFor();
        expect(await page.evaluate(() => localStorage.getItem('zemlo.favorite.tools'))).toBe('["json"]');

        await page.getByLabel('搜索工具').fill('没有这种工具');
        await page.waitForSelector('text=没有叫这个名字的工具，换个词试试');

        // one search record per pause in typing
        await page.waitForTimeout(600);
        const searches = (await callsOf(page, 'log_user_action')).filter((c) => c.action === 'search');
        expect(searches.map((c) => c.target)).toEqual(['json', '没有这种工具']);
        const uses = (await callsOf(page, 'log_user_action')).filter((c) => c.action === 'tool_use');
        expect(uses).toHaveLength(1);
        const recents = await page.evaluate(() => JSON.parse(localStorage.getItem('zemlo.recent.tools')!));
        expect(recents).toEqual([uses[0]!.target]);
        expect(problems).toEqual([]);
        await page.close();
    });

    it('shows one ring in the list, unclipped; Enter focuses the tool’s first field; the calculator keeps Escape', async () => {
        const { page, problems } = await open();
        await openToolsPanel(page);
        // Every outline drawn in the panel, and the list highlight.
        const rings = () =>
            page.evaluate((panel) => {
                const shown: string[] = [];
                for (const el of Array.from(document.querySelectorAll<HTMLElement>(`${panel} *`))) {
                    const style = getComputedStyle(el);
                    if (style.outlineStyle !== 'none' && style.outlineWidth !== '0px') shown.push(`outline ${el.tagName}`);
                    if (el.dataset.kbActive === 'true') shown.push(`highlight ${el.textContent}`);
                }
                return shown;
            }, TOOLS_PANEL);

        await page.keyboard.type('json');
        const results = page.locator(`${TOOLS_PANEL} ul[aria-label="搜索结果"] > li`);
        await results.nth(1).waitFor();
        // a click acts on a button without taking the keys from the search field
        await results.nth(0).getByRole('button', { name: '收藏' }).click();
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('ArrowUp');
        await page.waitForTimeout(400);
        expect(await rings()).toEqual([expect.stringMatching(/^highlight JSON 格式化/)]);
        expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('搜索工具');

        // the lifted first result keeps its 2 px ring inside the scrolling body
        const clearance = await page.evaluate((panel) => {
            const scroll = document.querySelector(`${panel} .zemlo-panel-scroll`)!.getBoundingClientRect();
            const card = document.querySelector(`${panel} [data-kb-active="true"]`)!.getBoundingClientRect();
            return card.top - 2 - scroll.top;
        }, TOOLS_PANEL);
        expect(clearance).toBeGreaterThanOrEqual(-0.5);

        await page.keyboard.press('Enter');
        const input = area(page, '粘贴 JSON');
        await input.waitFor();
        await page.waitForFunction(() => document.activeElement?.matches('textarea[data-zemlo-first-field]'));
        await page.keyboard.type('[1]');
        await expect(input.inputValue()).resolves.toBe('[1]');
        expect(await rings()).toEqual(['outline TEXTAREA']);

        await backToList(page);
        await page.getByLabel('搜索工具').fill('普通计算器');
        await page.keyboard.press('Enter');
        const display = page.getByLabel('显示');
        await page.waitForFunction(() => document.activeElement?.getAttribute('aria-label') === '显示');
        await page.keyboard.type('12+3');
        await expect(display.textContent()).resolves.toBe('3');
        await page.keyboard.press('Escape');
        await expect(display.textContent()).resolves.toBe('0');
        await page.keyboard.type('7');
        await expect(display.textContent()).resolves.toBe('7');
        await expect(page.locator(TOOLS_PANEL).count()).resolves.toBe(1);

        // the page's own focus step (as after the native key-ready) lands on the same field
        await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
        await page.evaluate(() => window.dispatchEvent(new Event('zemlo-native-key-ready')));
        expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('显示');

        // back in the list, Escape closes the panel again
        await backToList(page);
        await page.keyboard.press('Escape');
        await page.locator(TOOLS_PANEL).waitFor({ state: 'detached' });
        expect(problems).toEqual([]);
        await page.close();
    });

    it('opens each text and Markdown tool, feeds it and sees its output', async () => {
        const { page, problems } = await open();
        await openToolsPanel(page);
        for (const tool of TOOL_RUNS) {
            await openTool(page, tool.name);
            await tool.run(page);
            await backToList(page);
        }
        expect(problems).toEqual([]);
        await page.close();
    });

    const withoutComponent = firstToolWithoutComponent();

    it.skipIf(!withoutComponent)('opens a tool that has no component with an empty body', async () => {
        const { page, problems } = await open();
        await openToolsPanel(page);
        await openTool(page, withoutComponent!.name);
        const body = page.locator(`[data-tool-body="${withoutComponent!.slug}"]`);
        await body.waitFor({ state: 'attached' });
        await expect(body.innerHTML()).resolves.toBe('');
        await backToList(page);
        expect(problems).toEqual([]);
        await page.close();
    });

    it('pre-fills word-count from the clipboard but not strip-blank, and not when the answer is late', async () => {
        const { page } = await open();
        await scriptClipboard(page, '剪贴板里的文字');
        await openToolsPanel(page);
        await openTool(page, '字数统计');
        await expect(area(page, '粘贴要统计的文本').inputValue()).resolves.toBe('剪贴板里的文字');
        await backToList(page);
        await openTool(page, '文本去空行');
        await expect(area(page, '粘贴文本').inputValue()).resolves.toBe('');
        await backToList(page);

        await scriptClipboard(page, '来得太晚的文字', 700);
        await openTool(page, '字数统计');
        await area(page, '粘贴要统计的文本').waitFor();
        await page.waitForTimeout(900);
        await expect(area(page, '粘贴要统计的文本').inputValue()).resolves.toBe('');
        await page.close();
    });

    it('keeps answering clicks while it compares two 10,000-line texts and previews 230,000 characters of Markdown', async () => {
        const { page, problems } = await open();
        await openToolsPanel(page);
        const title = `${TOOLS_PANEL} h2`;
        const count = (selector: string) => page.locator(selector).count();

        await openTool(page, 'Diff 对比');
        const lines = (variant: string) =>
            Array.from({ length: 10_000 }, (_, i) => (i % 7 === 0 ? `第 ${i} 行 ${variant}` : `第 ${i} 行 相同的内容`)).join('\n');
        await pasteInto(page, '原文', lines('原来的'));
        await pasteInto(page, '对照', lines('改过的'));
        const compare = () => page.getByRole('button', { name: '对比' }).click();
        const compared = async () => (await count('pre[aria-label="差异"]')) > 0;
        const comparing = await busiestWhileClicking(page, title, compare, compared, 15_000);
        expect(comparing.longestTaskMs).toBeLessThan(200);
        expect(comparing.taken).toBe(comparing.clicks);
        await expect(count('[data-diff="removed"]')).resolves.toBe(1429);
        await expect(page.locator('[data-diff="added"]').last().textContent()).resolves.toBe('+ 第 9996 行 改过的\n');
        await backToList(page);

        await openTool(page, 'Markdown 预览');
        let markdown = '';
        for (let i = 0; markdown.length < 230_000; i++) {
            markdown += `## 第 ${i} 节\n\n- 要点一：**加粗** 与 \`代码\`\n- 要点二：[链接](https://example.com/${i})\n- 要点三\n\n`;
        }
        // the text area's own layout of a pasted text is the browser's work; typing on is the page's
        await pasteInto(page, 'Markdown', markdown.slice(0, -1));
        await area(page, 'Markdown').evaluate((text: HTMLTextAreaElement) => {
            text.focus();
            text.setSelectionRange(text.value.length, text.value.length);
        });
        const typeOn = () => page.keyboard.type(markdown.slice(-1));
        // drawn in full, or (on a slow machine) the notice that it took too long
        const headings = markdown.split('## ').length - 1;
        const previewed = async () =>
            (await count('article[aria-label="预览"] h2')) === headings || (await count('[data-tool-body] [role="status"]')) > 0;
        const previewing = await busiestWhileClicking(page, title, typeOn, previewed, 25_000);
        expect(previewing.longestTaskMs).toBeLessThan(200);
        expect(previewing.taken).toBe(previewing.clicks);
        const drawn = await count('article[aria-label="预览"] h2');
        if (drawn > 0) expect(drawn).toBe(headings);
        else await page.waitForSelector('[data-tool-body] [role="status"]:text-is("文档过大，预览超时，请分段预览")');
        expect(problems).toEqual([]);
        await page.close();
    });

    it('renders hostile Markdown inertly and opens only web links, through the opener', async () => {
        const { page, problems } = await open();
        await openToolsPanel(page);
        await openTool(page, 'Markdown 预览');
        const start = page.url();
        await area(page, 'Markdown').fill(
            [
                '<script>window.__pwned = "script"</script>',
                '',
                '<img src="x" onerror="window.__pwned = \'img\'">',
                '',
                '[坏链接](javascript:window.__pwned="link")',
                '',
                '[网页](https://example.com/x?a=1)',
            ].join('\n'),
        );
        const preview = page.locator('article[aria-label="预览"]');
        await preview.getByText('<script>window.__pwned = "script"</script>').waitFor();
        await expect(preview.locator('img, script').count()).resolves.toBe(0);
        await preview.getByText('坏链接').click();
        await page.waitForTimeout(200);
        expect(page.url()).toBe(start);
        expect(await page.evaluate(() => (window as { __pwned?: string }).__pwned)).toBeUndefined();
        expect(await callsOf(page, 'plugin:opener|open_url')).toEqual([]);

        await preview.getByText('网页').click();
        await page.waitForFunction(() => window.__fakeShell!.calls.some((c) => c.cmd === 'plugin:opener|open_url'));
        expect(await callsOf(page, 'plugin:opener|open_url')).toEqual([{ url: 'https://example.com/x?a=1' }]);
        expect(page.url()).toBe(start);
        expect(problems).toEqual([]);
        await page.close();
    });
});
