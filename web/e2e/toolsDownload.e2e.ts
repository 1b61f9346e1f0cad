import type { BrowserContext, Response } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { openBarPage } from './support/barPage';
import { useBuiltPage } from './support/builtPage';
import { openTool, openToolsPanel } from './support/toolsPage';

// Text that only the named module carries, as it survives minification.
const LIBRARIES: Record<string, string> = {
    'react-markdown': 'disallowedElements',
    'remark-gfm': 'tableDelimiterRow',
    'react-dom/server': 'renderToReadableStream',
    turndown: 'x-turndown',
    jsdiff: 'useLongestToken',
    papaparse: 'UndetectableDelimiter',
    qrcode: 'Invalid hex color',
    jsqr: 'inversionAttempts',
    jsbarcode: 'No element to render on was provided',
    exifr: 'Unknown file format',
    jszip: 'Multi-volumes zip are not supported',
};

const TOOL_MODULES: Record<string, string> = {
    kit: 'data-tool-frame',
    'word-count': '粘贴要统计的文本',
    'dedupe-sort': '每行一条，粘贴列表',
    'strip-blank': '去掉空行并复制',
    space: '合并连续空格',
    'case-convert': '一键复制全部',
    'text-diff': 'data-diff',
    regex: '待匹配文本',
    similarity: '字符 bigram Jaccard',
    'keyword-density': '指定关键词',
    'dup-line': '只显示重复项',
    'markdown-preview': '支持 **加粗**',
    'md-html': 'Markdown 中的原生 HTML',
    'md-toc': '纯文本列表',
    'html-md': '复杂页面的内联样式会丢失',
    'table-markdown': '复制 Markdown',
    'csv-md': '首行为表头',
};

// Every script the browser fetched while recording, by address.
function recordScripts(context: BrowserContext) {
    const scripts = new Map<string, Promise<string>>();
    const onResponse = (response: Response) => {
        if (new URL(response.url()).pathname.endsWith('.js')) {
            scripts.set(response.url(), response.text().catch(() => ''));
        }
    };
    context.on('response', onResponse);
    return {
        /** The markers' names found in every script fetched so far. */
        async seen(markers: Record<string, string>): Promise<string[]> {
            const bodies = await Promise.all(scripts.values());
            return Object.entries(markers)
                .filter(([, marker]) => bodies.some((body) => body.includes(marker)))
                .map(([name]) => name);
        },
        stop: () => context.off('response', onResponse),
    };
}

const ALL = { ...LIBRARIES, ...TOOL_MODULES };
// The coach's replies are Markdown: its panel, loaded ahead while the bar idles, brings these.
const PANEL_LIBRARIES = ['react-markdown', 'remark-gfm'];

describe('what the tools panel downloads', () => {
    const built = useBuiltPage();

    it('fetches no tool or tool library while the bar idles, md-html’s by its opening and the HTML converter at the first conversion', async () => {
        const recorder = recordScripts(built.browser.context);
        try {
            const { page } = await openBarPage(built.browser.context, built.server.url, built.shellScript, {
                window: {},
                answers: { 'plugin:clipboard-manager|read_text': null },
            });
            await page.waitForLoadState('networkidle');
            // the panels load ahead of use once the bar is up, the coach's among them
            await expect.poll(() => recorder.seen(LIBRARIES), { timeout: 10_000 }).toContain('react-markdown');
            await page.waitForLoadState('networkidle');
            expect((await recorder.seen(ALL)).filter((name) => !PANEL_LIBRARIES.includes(name))).toEqual([]);

            await openToolsPanel(page);
            await page.waitForLoadState('networkidle');
            expect(await recorder.seen(ALL)).not.toContain('turndown');

            await openTool(page, 'Markdown ↔ HTML');
            await page.getByRole('button', { name: '载入示例' }).waitFor();
            await page.waitForLoadState('networkidle');
            const opened = await recorder.seen(ALL);
            expect(opened).toEqual(expect.arrayContaining(['react-markdown', 'remark-gfm', 'react-dom/server', 'kit', 'md-html']));
            expect(opened).not.toContain('turndown');

            // the HTML converter loads at the first conversion
            await page.getByRole('radio', { name: 'HTML → Markdown' }).click();
            await page.getByRole('button', { name: '载入示例' }).click();
            await page.getByRole('button', { name: '转换', exact: true }).click();
            await page.waitForFunction(() =>
                (document.querySelector('textarea[aria-label="输出（只读）"]') as HTMLTextAreaElement).value.includes('# 标题'),
            );
            expect(await recorder.seen(ALL)).toContain('turndown');
            await page.close();
        } finally {
            recorder.stop();
        }
    });
});
