import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '../../core/stores/authStore';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { clipboardFitsTool, takesClipboard } from './clipboardFit';
import { localItem, readWebToolsSection, searchWebItems, webAddressOf } from './panelItems';
import {
    FAVORITES_KEY,
    isFavorite,
    pushRecent,
    readFavorites,
    readRecents,
    RECENTS_KEY,
    toggledFavorites,
    toggleStoredFavorite,
} from './storedLists';
import { CLIPBOARD_WAIT_MS, useToolOpener } from './useToolOpener';
import { findTool } from '../registry';

const JWT = 'eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln';

describe('clipboardFitsTool', () => {
    it.each([
        ['json', '  {"a": 1} ', true],
        ['json', '随便一段话', false],
        ['jwt', JWT, true],
        ['jwt', 'a.b', false],
        ['url', 'https://example.com/a', true],
        ['url', 'a%20b', true],
        ['url', 'plain words', false],
        ['base64', '5Lit', true],
        ['base64', 'abc', false],
        ['timestamp', '1726890000', true],
        ['timestamp', '2026-09-21T10:00:00Z', true],
        ['timestamp', '2026/09/21', false],
        ['color', ' #3b82F6 ', true],
        ['color', 'abc', true],
        ['color', '#abcd', false],
        ['amount-cn', '-1,234.56', true],
        ['amount-cn', '1.', false],
        ['amount-cn', '一百', false],
        ['date-timezone', '2026-09-21 10:00', true],
        ['date-timezone', '下周', false],
        ['word-count', 'x', true],
        ['word-count', 'x'.repeat(200_000), false],
        ['word-count', ` ${'x'.repeat(199_999)} `, true],
        ['strip-blank', 'a\n\nb', true],
        ['regex', 'abc', true],
        ['table-markdown', 'a\tb', true],
        ['markdown-preview', '# t', true],
        ['csv-json', 'a,b', true],
        ['yaml-json', 'a: 1', true],
        ['text-diff', 'a', true],
        ['dedupe-sort', 'a', true],
        ['similarity', 'a', false],
        ['md-html', '# t', false],
        ['keyword-density', '词', false],
        ['no-such-tool', 'a', false],
        ['toString', 'a', false],
    ])('%s with %j: %s', (slug, text, fits) => {
        expect(clipboardFitsTool(slug, text)).toBe(fits);
    });

    it('refuses text of 200,000 characters or more before any tool parses it', () => {
        const json = (items: number) => `[${'1,'.repeat(items - 1)}1]`;
        expect(json(99_999)).toHaveLength(199_999);
        expect(clipboardFitsTool('json', json(99_999))).toBe(true);
        const parse = vi.spyOn(JSON, 'parse');
        expect(clipboardFitsTool('json', json(100_000))).toBe(false);
        expect(clipboardFitsTool('base64', 'QUJD'.repeat(50_000))).toBe(false);
        expect(clipboardFitsTool('word-count', ` ${'x'.repeat(200_000)} `)).toBe(false);
        expect(parse).not.toHaveBeenCalled();
        parse.mockRestore();
    });

    it('is read only for tools that start with its text', () => {
        const readers = ['json', 'jwt', 'url', 'base64', 'timestamp', 'color', 'amount-cn', 'date-timezone'];
        const textTools = ['word-count', 'dedupe-sort', 'text-diff', 'markdown-preview', 'csv-json'];
        for (const slug of [...readers, ...textTools]) expect(takesClipboard(slug)).toBe(true);
        for (const slug of ['strip-blank', 'regex', 'yaml-json', 'table-markdown', 'similarity', 'image-base64', 'toString']) {
            expect(takesClipboard(slug)).toBe(false);
        }
    });

    it('never takes blank or missing text', () => {
        expect(clipboardFitsTool('word-count', ' \n\t')).toBe(false);
        expect(clipboardFitsTool('word-count', null)).toBe(false);
        expect(clipboardFitsTool('word-count', undefined)).toBe(false);
    });
});

describe('panel items', () => {
    const catalog = (tools: unknown) => ({ version: 'v', updatedAt: 'u', categories: [], tools }) as never;

    it('uses the web section only with categories and items', () => {
        expect(readWebToolsSection(null)).toBeNull();
        expect(readWebToolsSection(catalog(undefined))).toBeNull();
        expect(readWebToolsSection(catalog({ l1: [], items: [{ id: 'x', name: 'X' }] }))).toBeNull();
        expect(readWebToolsSection(catalog({ l1: [{ id: 'a', label: 'A' }], items: [] }))).toBeNull();
        expect(readWebToolsSection(catalog({ l1: 'a', items: [{ id: 'x' }] }))).toBeNull();
        const section = readWebToolsSection(
            catalog({ l1: [{ id: 'a', label: 'A' }, 7, null], l2: 'none', items: [{ id: 'x', name: 'X' }, { name: 'no id' }] }),
        );
        expect(section).toMatchObject({ categories: [{ id: 'a', label: 'A' }], groups: [], items: [{ id: 'x' }] });
    });

    it('maps web tools to local ones where a local tool can be drawn', () => {
        const section = readWebToolsSection(
            catalog({
                l1: [{ id: 'w', label: '网页' }],
                l2: [{ id: 'w1', l1: 'w', label: '一' }],
                items: [
                    { id: 'word-count', name: '字数', desc: '数字', l1: 'w', l2: 'w1', href: '/tools/wc' },
                    { id: 'json-ts', name: 'JSON TS', l1: 'w', l2: 'w1' },
                    { id: 'remote', name: '远程', l1: 'w', l2: 'w1', href: 'https://x.example/r' },
                ],
            }),
        )!;
        expect(section.items.map((item) => [item.id, item.localSlug, item.icon, item.description])).toEqual([
            ['word-count', 'word-count', 'WholeWord', '数字'],
            ['json-ts', undefined, 'LayoutGrid', ''],
            ['remote', undefined, 'LayoutGrid', ''],
        ]);
        expect(searchWebItems(section.items, ' WORD ').map((i) => i.id)).toEqual(['word-count']);
        expect(searchWebItems(section.items, '远').map((i) => i.id)).toEqual(['remote']);
        expect(localItem(findTool('json')!)).toMatchObject({ id: 'json', localSlug: 'json', href: '', l1: 'dev' });
    });

    it.each([
        ['https://x.example/t', 'https://x.example/t'],
        ['HTTP://x.example', 'HTTP://x.example'],
        ['/tools/a', 'https://site.example/tools/a'],
        ['tools/a', 'https://site.example/tools/a'],
        ['', 'https://site.example'],
        ['javascript:alert(1)', 'https://site.example/javascript:alert(1)'],
    ])('web address of %j is %j', (href, address) => {
        expect(webAddressOf(href, 'https://site.example')).toBe(address);
    });
});

describe('stored favourites and recents', () => {
    beforeEach(() => localStorage.clear());

    it('reads only non-empty texts and tolerates garbage', () => {
        localStorage.setItem(FAVORITES_KEY, JSON.stringify(['json', '', 3, null, 'url']));
        expect(readFavorites()).toEqual(['json', 'url']);
        localStorage.setItem(FAVORITES_KEY, '{not json');
        expect(readFavorites()).toEqual([]);
        localStorage.setItem(RECENTS_KEY, JSON.stringify({ a: 1 }));
        expect(readRecents()).toEqual([]);
    });

    it('keeps at most three recents, newest first, without repeats', () => {
        for (const id of ['a', 'b', 'c', 'b', 'd', 'd']) pushRecent(id);
        expect(JSON.parse(localStorage.getItem(RECENTS_KEY)!)).toEqual(['d', 'b', 'c']);
    });

    it.each([
        ['adds a new id at the end', ['x'], { id: 'json', localSlug: 'json' }, ['x', 'json']],
        ['removes a starred id', ['json', 'x'], { id: 'json', localSlug: 'json' }, ['x']],
        ['removes a web id and its local slug', ['web-wc', 'word-count'], { id: 'web-wc', localSlug: 'word-count' }, []],
        ['removes a star held by the local slug only', ['word-count'], { id: 'web-wc', localSlug: 'word-count' }, []],
        ['adds a web id without a local slug', [], { id: 'remote', localSlug: undefined }, ['remote']],
    ])('%s', (_, list, item, expected) => {
        expect(toggledFavorites(list, item)).toEqual(expected);
    });

    it('counts an item as favourite by id or local slug and writes the whole list', () => {
        const item = { id: 'web-wc', localSlug: 'word-count' };
        expect(isFavorite(['word-count'], item)).toBe(true);
        expect(isFavorite(['other'], item)).toBe(false);
        localStorage.setItem(FAVORITES_KEY, JSON.stringify(['keep']));
        expect(toggleStoredFavorite(item)).toEqual(['keep', 'web-wc']);
        expect(JSON.parse(localStorage.getItem(FAVORITES_KEY)!)).toEqual(['keep', 'web-wc']);
    });

    it('ignores storage that refuses writes', () => {
        const setItem = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
            throw new Error('full');
        });
        expect(() => pushRecent('a')).not.toThrow();
        expect(toggleStoredFavorite({ id: 'a', localSlug: 'a' })).toEqual(['a']);
        setItem.mockRestore();
    });
});

describe('opening a tool', () => {
    let shell: FakeShell;
    let answerClipboard: (text: string | null) => void;
    let failClipboard: (reason: string) => void;

    beforeEach(() => {
        vi.useFakeTimers();
        localStorage.clear();
        shell = installFakeShell();
        shell.answer('log_user_action', null);
        shell.handle(
            'plugin:clipboard-manager|read_text',
            () =>
                new Promise((resolve, reject) => {
                    answerClipboard = resolve;
                    failClipboard = reject;
                }),
        );
        useAuthStore.setState({ user: { uid: 'u1', email: 'a@b.c', isNewUser: false } } as never);
    });
    afterEach(() => {
        shell.uninstall();
        useAuthStore.setState({ user: null } as never);
        vi.useRealTimers();
    });

    const flush = () => act(async () => {
        await vi.advanceTimersByTimeAsync(0);
    });

    it('takes fitting clipboard text that arrives within 280 ms', async () => {
        const { result } = renderHook(() => useToolOpener());
        act(() => result.current.open('word-count'));
        expect(result.current).toMatchObject({ slug: 'word-count', bodyShown: false, initialInput: '' });
        await act(async () => {
            await vi.advanceTimersByTimeAsync(100);
            answerClipboard('一段文字');
        });
        await flush();
        expect(result.current).toMatchObject({ bodyShown: true, initialInput: '一段文字' });
        expect(shell.calls.find((c) => c.cmd === 'log_user_action')?.args).toMatchObject({
            action: 'tool_use',
            target: 'word-count',
        });
        expect(JSON.parse(localStorage.getItem(RECENTS_KEY)!)).toEqual(['word-count']);
    });

    it('shows the tool empty after 280 ms and ignores a later answer', async () => {
        const { result } = renderHook(() => useToolOpener());
        act(() => result.current.open('word-count'));
        await act(async () => {
            await vi.advanceTimersByTimeAsync(CLIPBOARD_WAIT_MS - 1);
        });
        expect(result.current.bodyShown).toBe(false);
        await act(async () => {
            await vi.advanceTimersByTimeAsync(1);
        });
        expect(result.current).toMatchObject({ bodyShown: true, initialInput: '' });
        await act(async () => answerClipboard('晚到的文字'));
        await flush();
        expect(result.current.initialInput).toBe('');
    });

    it('hands unfitting or failed clipboard reads over as empty text', async () => {
        const { result } = renderHook(() => useToolOpener());
        act(() => result.current.open('json'));
        await act(async () => answerClipboard('不是 JSON'));
        await flush();
        expect(result.current).toMatchObject({ slug: 'json', bodyShown: true, initialInput: '' });

        act(() => result.current.open('text-diff'));
        await act(async () => failClipboard('no display'));
        await flush();
        expect(result.current).toMatchObject({ slug: 'text-diff', bodyShown: true, initialInput: '' });

        act(() => result.current.open('word-count'));
        await act(async () => answerClipboard(null));
        await flush();
        expect(result.current).toMatchObject({ bodyShown: true, initialInput: '' });
    });

    it('lets back and a newer open win over pending answers and timers', async () => {
        const { result } = renderHook(() => useToolOpener());
        act(() => result.current.open('word-count'));
        const first = answerClipboard;
        act(() => result.current.back());
        await act(async () => first('旧的'));
        await act(async () => {
            await vi.advanceTimersByTimeAsync(CLIPBOARD_WAIT_MS * 2);
        });
        expect(result.current).toMatchObject({ slug: null, bodyShown: false, initialInput: '' });

        act(() => result.current.open('word-count'));
        const second = answerClipboard;
        act(() => result.current.open('text-diff'));
        await act(async () => second('给字数统计的'));
        await flush();
        expect(result.current).toMatchObject({ slug: 'text-diff', bodyShown: false, initialInput: '' });
        await act(async () => answerClipboard('给对比的'));
        await flush();
        expect(result.current).toMatchObject({ slug: 'text-diff', bodyShown: true, initialInput: '给对比的' });
        expect(JSON.parse(localStorage.getItem(RECENTS_KEY)!)).toEqual(['text-diff', 'word-count']);
    });

    it('shows a tool that takes no clipboard text at once, without reading it', () => {
        const { result } = renderHook(() => useToolOpener());
        act(() => result.current.open('strip-blank'));
        expect(result.current).toMatchObject({ slug: 'strip-blank', bodyShown: true, initialInput: '' });
        act(() => result.current.open('similarity'));
        expect(result.current).toMatchObject({ slug: 'similarity', bodyShown: true, initialInput: '' });
        expect(shell.calls.filter((c) => c.cmd === 'plugin:clipboard-manager|read_text')).toEqual([]);
        expect(JSON.parse(localStorage.getItem(RECENTS_KEY)!)).toEqual(['similarity', 'strip-blank']);
    });

    it('opens nothing for an unknown slug', () => {
        const { result } = renderHook(() => useToolOpener());
        act(() => result.current.open('no-such-tool'));
        expect(result.current.slug).toBeNull();
        expect(shell.calls).toEqual([]);
    });
});
