import { renderToStaticMarkup } from 'react-dom/server';
import Markdown from 'react-markdown';
import remarkGfm from 'remark-gfm';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeWorkers } from '../../test/fakeWorker';
import {
    GROUP_SIZE,
    markdownElements,
    markdownSections,
    markdownTree,
    nextDrawn,
    previewGroups,
    SECTION_LENGTH,
    type MarkdownNode,
} from './markdownTree';
import type { MarkdownRequest } from './markdownWorker';
import {
    PREVIEW_PAGE_LIMIT,
    PREVIEW_TEXT_LIMIT,
    PREVIEW_TIME_LIMIT_MS,
    PREVIEW_TOO_LONG,
    PREVIEW_TOO_SLOW,
    PreviewRunner,
} from './previewRunner';

const SAMPLES = [
    '# 标题\n支持 **加粗**、列表与表格。',
    '| 左 | 中 | 右 |\n| :-- | :-: | --: |\n| a | b | c |',
    '- [x] 完成\n- [ ] 未完成\n\n1. 一\n2. 二\n\n> 引用 ~~删~~',
    '文中脚注[^1]，网址 https://example.com 自动成链。\n\n[^1]: 脚注内容',
    '```ts\nconst x = 1;\n```\n\n---\n\n![图](https://example.com/a.png "标题")\n换行  \n第二行',
    '<script>alert(1)</script>\n\n<img src=x onerror=alert(1)>\n\n[坏链接](javascript:alert(1)) [网页](https://example.com/x?a=1)',
];

describe('markdownTree', () => {
    it.each(SAMPLES)('draws %j as the renderer draws it', (markdown) => {
        const direct = renderToStaticMarkup(<Markdown remarkPlugins={[remarkGfm]}>{markdown}</Markdown>);
        const tree = markdownTree(markdown);
        // what crosses from the worker is plain data
        expect(structuredClone(tree)).toEqual(tree);
        expect(renderToStaticMarkup(<>{markdownElements(tree)}</>)).toBe(direct);
    });

    it('parses a long document in sections and draws it as the renderer draws it whole', () => {
        const block = (i: number) =>
            [
                `## 第 ${i} 节`,
                '',
                '- 要点 **加粗** 与 `代码`',
                '  1. 嵌套',
                '',
                '> 引用',
                '续行',
                '',
                '| a | b |',
                '| - | :-: |',
                `| ${i} | ~~删~~ |`,
                '````md',
                '```',
                '# 代码里的标题',
                '````',
                '设置标题',
                '===',
                '',
            ].join('\n');
        const markdown = Array.from({ length: 120 }, (_, i) => block(i)).join('\n');
        const sections = markdownSections(markdown);
        expect(sections.length).toBeGreaterThan(3);
        expect(sections.join('')).toBe(markdown);
        for (const section of sections.slice(1)) expect(section).toMatch(/^## 第 \d+ 节\n/);
        const direct = renderToStaticMarkup(<Markdown remarkPlugins={[remarkGfm]}>{markdown}</Markdown>);
        expect(renderToStaticMarkup(<>{markdownElements(markdownTree(markdown))}</>)).toBe(direct);
    });

    it.each([
        ['a link definition', '[a]: https://example.com'],
        ['a link definition in a quote', '> [a]: https://example.com'],
        ['a footnote definition', '[^1]: 脚注'],
        ['an HTML block', '<!--'],
    ])('parses a long document with %s whole', (_, line) => {
        const markdown = `${'## 节\n\n段落\n\n'.repeat(SECTION_LENGTH / 5)}${line}\n`;
        expect(markdownSections(markdown)).toEqual([markdown]);
    });

    it('never cuts inside fenced code', () => {
        const fenced = `~~~\n${'# 不是标题\n'.repeat(SECTION_LENGTH)}~~~\n`;
        const markdown = `${'x\n'.repeat(SECTION_LENGTH)}${fenced}# 标题\n`;
        expect(markdownSections(markdown)).toEqual([`${'x\n'.repeat(SECTION_LENGTH)}${fenced}`, '# 标题\n']);
    });

    it('hands the tree over in groups of top-level nodes, as text', () => {
        const markdown = Array.from({ length: 120 }, (_, i) => `段 ${i}`).join('\n\n');
        const tree = markdownTree(markdown);
        expect(tree.length).toBeGreaterThan(GROUP_SIZE);
        const groups = previewGroups(markdown);
        expect(groups).toHaveLength(Math.ceil(tree.length / GROUP_SIZE));
        expect(groups.flatMap((group) => JSON.parse(group) as MarkdownNode[])).toEqual(tree);
        expect(previewGroups('')).toEqual(['[]']);
    });

    it.each([
        ['a new document from the top', [], ['aa', 'bb', 'cc'], ['aa', 'bb']],
        ['on from where it stopped', ['aa', 'bb'], ['aa', 'bb', 'cc'], ['aa', 'bb', 'cc']],
        ['only changed groups, keeping the rest', ['aa', 'xx', 'cc', 'yy', 'ee'], ['aa', 'bb', 'cc', 'dd', 'ee'], ['aa', 'bb', 'cc', 'dd', 'ee']],
        ['the next changes in order, within the budget', ['xx', 'yy', 'zz'], ['aa', 'bb', 'cc'], ['aa', 'bb', 'zz']],
        ['a group over the budget on its own', [], ['a'.repeat(9), 'bb'], ['a'.repeat(9)]],
        ['a shorter document cut to its length', ['aa', 'bb', 'cc'], ['aa'], ['aa']],
        ['a changed and shorter document', ['aa', 'bb', 'cc'], ['xx', 'yy'], ['xx', 'yy']],
    ])('draws %s per frame', (_, drawn: string[], groups: string[], next: string[]) => {
        expect(nextDrawn(drawn, groups, 4)).toEqual(next);
    });

    it('draws a whole document in steps, then has nothing left to draw', () => {
        const groups = previewGroups(Array.from({ length: 2_000 }, (_, i) => `## 节 ${i}\n\n段落 **${i}**`).join('\n\n'));
        let drawn: readonly string[] = [];
        let frames = 0;
        for (let next = nextDrawn(drawn, groups); next !== drawn; next = nextDrawn(drawn, groups)) {
            drawn = next;
            frames++;
        }
        expect(drawn).toEqual(groups);
        expect(frames).toBeGreaterThan(1);
        expect(frames).toBeLessThan(groups.length);
    });

    it('draws the tags it is given with their components', () => {
        const Link = ({ href, children }: { href?: string; children?: React.ReactNode }) => <b data-href={href}>{children}</b>;
        const html = renderToStaticMarkup(<>{markdownElements(markdownTree('[网页](https://example.com)'), { a: Link })}</>);
        expect(html).toBe('<p><b data-href="https://example.com">网页</b></p>');
    });
});

// Workers that parse as the real one does, after `delay` ms of fake time (never when Infinity).
const workers = (delay: number) => fakeWorkers<MarkdownRequest>(({ markdown }) => ({ groups: previewGroups(markdown) }), delay);

describe('PreviewRunner', () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());

    it('parses in the worker; a newer text takes over from one still parsing', async () => {
        const { start, made } = workers(5);
        const runner = new PreviewRunner(start);
        const old = runner.preview('# 旧');
        const fresh = runner.preview('# 新');
        await expect(old).resolves.toBeNull();
        await vi.advanceTimersByTimeAsync(5);
        await expect(fresh).resolves.toEqual({ groups: previewGroups('# 新') });
        expect(made[0]!.terminated).toBe(true);
    });

    it('gives a notice for a document over the limit, or one that parses too long', async () => {
        const { start, made } = workers(Infinity);
        const runner = new PreviewRunner(start);
        await expect(runner.preview('x'.repeat(PREVIEW_TEXT_LIMIT + 1))).resolves.toEqual({ notice: PREVIEW_TOO_LONG });
        expect(made).toEqual([]);
        const slow = runner.preview('# 慢');
        await vi.advanceTimersByTimeAsync(PREVIEW_TIME_LIMIT_MS);
        await expect(slow).resolves.toEqual({ notice: PREVIEW_TOO_SLOW });
    });

    it('parses short documents on the page where no worker runs', async () => {
        const runner = new PreviewRunner(() => {
            throw new Error('no workers here');
        });
        await expect(runner.preview('**短**')).resolves.toEqual({ groups: previewGroups('**短**') });
        await expect(runner.preview('x'.repeat(PREVIEW_PAGE_LIMIT + 1))).resolves.toEqual({ notice: PREVIEW_TOO_SLOW });
    });
});
