import { describe, expect, it, vi } from 'vitest';
import { CSV_SAMPLE, csvToMarkdown } from './csvMarkdown';
import { createHtmlConverter, normaliseHtmlInput, tidyMarkdown } from './htmlToMarkdown';
import { markdownToHtml } from './markdownToHtml';
import { tableToMarkdown } from './tableMarkdown';
import { anchorOf, buildToc, DEFAULT_TOC_OPTIONS, findHeadings, TOC_SAMPLE } from './toc';

describe('md-toc', () => {
    const toc = (text: string, options = {}) => buildToc(text, { ...DEFAULT_TOC_OPTIONS, ...options });

    it.each([
        ['## 安装\n## 安装\n## 安装', ['安装', '安装-1', '安装-2']],
        ['# A\n# A\n# A-1', ['a', 'a-1', 'a-1-1']],
        ['# A-1\n# A\n# A\n# A', ['a-1', 'a', 'a-2', 'a-3']],
        ['# A\n# A-1\n# A\n# A-1', ['a', 'a-1', 'a-2', 'a-1-1']],
        ['# x!\n# x?\n# X', ['x', 'x-1', 'x-2']],
    ])('gives every heading of %j its own anchor', (markdown, anchors) => {
        const found = findHeadings(markdown).map((h) => h.anchor);
        expect(found).toEqual(anchors);
        expect(new Set(found).size).toBe(found.length);
    });

    it('lists headings up to the chosen level, indented below the top level listed', () => {
        expect(toc(TOC_SAMPLE, { maxLevel: 2 })).toEqual({
            ok: true,
            output: '- [标题 A](#标题-a)\n  - [子 1](#子-1)\n  - [子 2](#子-2)',
        });
        expect(toc(TOC_SAMPLE)).toMatchObject({ output: expect.stringContaining('    - [x!](#x)') });
        expect(toc('### a\n#### b', { plainList: true })).toEqual({ ok: true, output: '- a' });
        expect(toc('## a', { links: false })).toEqual({ ok: true, output: '- a' });
    });

    it('skips fenced blocks, empty headings and text that is no heading', () => {
        const text = '```\n# 不是\n```\n~~~~\n## 也不是\n~~~~\n#\n# #\n#标签\n####### 七级\n# 是 ##  \r\n## C# 语言';
        expect(findHeadings(text).map((h) => [h.level, h.text])).toEqual([
            [1, '是'],
            [2, 'C# 语言'],
        ]);
        expect(toc('正文')).toEqual({ ok: false, error: '没有找到标题' });
    });

    it.each([
        ['Hello, World!', 'hello-world'],
        ['  API   参考 v2 ', 'api-参考-v2'],
        ['a_b-c.d', 'a_b-cd'],
        ['Ünïcode', 'ünïcode'],
    ])('anchor of %j is %j', (text, anchor) => {
        expect(anchorOf(text)).toBe(anchor);
    });
});

describe('table-markdown', () => {
    it('pads short rows to the widest line', () => {
        expect(tableToMarkdown('a,b,c\nx')).toBe('| a | b | c |\n| --- | --- | --- |\n| x |  |  |');
    });

    it('splits at tabs when a line has one, drops blank lines and escapes "|"', () => {
        expect(tableToMarkdown('名称\t链接\r\n\n  \nZemlo\thttps://a.b/?x=1,2\nA|B, c ')).toBe(
            '| 名称 | 链接 |\n| --- | --- |\n| Zemlo | https://a.b/?x=1,2 |\n| A\\|B | c |',
        );
        expect(tableToMarkdown(' \n')).toBe('');
    });
});

describe('csv-md', () => {
    const run = (text: string, options = {}) => csvToMarkdown(text, { header: true, align: 'left', ...options });

    it('writes a header, a separator by alignment and the rows', () => {
        expect(run(CSV_SAMPLE)).toEqual({ ok: true, output: '| name | score |\n| --- | --- |\n| 张三 | 90 |\n| 李四 | 85 |' });
        expect(run('a,b\n1,2', { header: false, align: 'center' })).toEqual({
            ok: true,
            output: '| 列1 | 列2 |\n| :---: | :---: |\n| a | b |\n| 1 | 2 |',
        });
        expect(run('a\n1', { align: 'right' })).toMatchObject({ output: '| a |\n| ---: |\n| 1 |' });
    });

    it('keeps a quoted break and bar inside one cell', () => {
        expect(run('h1,h2\n"x\ny|z",2')).toEqual({ ok: true, output: '| h1 | h2 |\n| --- | --- |\n| x<br>y\\|z | 2 |' });
    });

    it('pads and cuts rows to the longest row, empty cells as one blank', () => {
        expect(run('a,b,c\n1,,\n\n2')).toEqual({
            ok: true,
            output: '| a | b | c |\n| --- | --- | --- |\n| 1 |   |   |\n| 2 |   |   |',
        });
    });

    it('reports blank input and parse errors', () => {
        expect(run(' \n')).toEqual({ ok: false, error: '请粘贴 CSV' });
        const broken = run('a,"b\n1,2');
        expect(broken.ok).toBe(false);
        expect(!broken.ok && broken.error).not.toBe('');
    });
});

describe('lists longer than a call takes arguments', () => {
    const count = 200_000;

    it('table-markdown and csv-md count the columns of every row', () => {
        const lines = Array.from({ length: count }, (_, i) => (i === count - 1 ? 'a,b,c' : 'x'));
        const table = tableToMarkdown(lines.join('\n')).split('\n');
        expect(table).toHaveLength(count + 1);
        expect(table[1]).toBe('| --- | --- | --- |');
        expect(table[2]).toBe('| x |  |  |');
        const csv = csvToMarkdown(lines.join('\n'), { header: true, align: 'left' });
        expect(csv.ok && csv.output.split('\n')[1]).toBe('| --- | --- | --- |');
    });

    it('md-toc indents below the smallest level of every heading', () => {
        const headings = Array.from({ length: count }, (_, i) => (i === count - 1 ? '# 末' : `## 节${i}`));
        const result = buildToc(headings.join('\n'), { ...DEFAULT_TOC_OPTIONS, links: false });
        expect(result.ok && result.output.split('\n').slice(-2)).toEqual([`  - 节${count - 2}`, '- 末']);
    });
});

describe('Markdown to HTML', () => {
    it('renders GFM to static markup', () => {
        const html = markdownToHtml('# 标题\n\n- a\n\n| 列 | 值 |\n| --- | --- |\n| 一 | 1 |\n\n~~删~~');
        expect(html).toContain('<h1>标题</h1>');
        expect(html).toContain('<li>a</li>');
        expect(html).toContain('<table>');
        expect(html).toContain('<del>删</del>');
        expect(markdownToHtml('')).toBe('');
    });

    it.each([
        ['![图](https://e.com/a.png "t")', '<p><img src="https://e.com/a.png" alt="图" title="t"/></p>'],
        ['a ![x](b.png) ![x](b.png)\n\n![y](c.png?q=1&r=">")', '<p>a <img src="b.png" alt="x"/> <img src="b.png" alt="x"/></p>\n<p><img src="c.png?q=1&amp;r=%22%3E%22" alt="y"/></p>'],
        ['`<link rel="preload" as="image">`', '<p><code>&lt;link rel=&quot;preload&quot; as=&quot;image&quot;&gt;</code></p>'],
    ])('writes %j without preload links in front of the images', (markdown, html) => {
        expect(markdownToHtml(markdown)).toBe(html);
    });

    it('shows raw HTML as text and drops script links', () => {
        const html = markdownToHtml('<script>alert(1)</script>\n\n<img src=x onerror=alert(1)>\n\n[x](javascript:alert(1))');
        expect(html).not.toMatch(/<script|<img|javascript:/i);
        expect(html).toContain('&lt;script&gt;alert(1)&lt;/script&gt;');
        expect(html).toContain('&lt;img src=x onerror=alert(1)&gt;');
        expect(html).toContain('<a href="">x</a>');
    });
});

describe('HTML to Markdown', () => {
    it('tidies list markers and trims', () => {
        expect(tidyMarkdown('\n-   a\n  *  b\n10.   c\n-x  y\n')).toBe('- a\n  * b\n10. c\n-x  y');
        expect(normaliseHtmlInput('\uFEFF<p>a</p>\r\n<p>b</p>\r')).toBe('<p>a</p>\n<p>b</p>\n');
    });

    it('converts with ATX headings, fenced code, "-" bullets and GFM tables', async () => {
        const convert = createHtmlConverter();
        expect(await convert('<ul><li>x</li></ul>')).toBe('- x');
        const markdown = await convert(
            '<h1>标题</h1><p><strong>加粗</strong> <del>删</del></p><pre><code>x = 1</code></pre>' +
                '<table><thead><tr><th>列</th><th>值</th></tr></thead><tbody><tr><td>一</td><td>1</td></tr></tbody></table>',
        );
        expect(markdown).toContain('# 标题');
        expect(markdown).toContain('**加粗**');
        expect(markdown).toContain('~删~');
        expect(markdown).toContain('```\nx = 1\n```');
        expect(markdown).toContain('| 列 | 值 |');
    });

    it('loads the converter once, at the first non-blank conversion', async () => {
        const turndown = vi.fn((node: HTMLElement) => node.textContent ?? '');
        const load = vi.fn(async () => ({ turndown }) as never);
        const convert = createHtmlConverter(load);
        expect(await convert('  \n')).toBe('');
        expect(load).not.toHaveBeenCalled();
        await convert('<p>a</p>');
        await convert('<p>b</p>');
        expect(load).toHaveBeenCalledTimes(1);
    });

    it('tries loading again after a failed load', async () => {
        const load = vi.fn().mockRejectedValueOnce('offline').mockResolvedValue({ turndown: () => 'ok' });
        const convert = createHtmlConverter(load);
        await expect(convert('<p>a</p>')).rejects.toBe('offline');
        await expect(convert('<p>a</p>')).resolves.toBe('ok');
    });

    it('parses the HTML inertly: scripts and handlers never run', async () => {
        const spy = vi.fn();
        (window as unknown as { __hit: () => void }).__hit = spy;
        const convert = createHtmlConverter();
        const markdown = await convert('<img src="x" onerror="__hit()"><script>__hit()</script><p>文字</p>');
        await new Promise((resolve) => setTimeout(resolve, 20));
        expect(spy).not.toHaveBeenCalled();
        expect(markdown).toContain('文字');
    });
});
