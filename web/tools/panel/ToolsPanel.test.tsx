import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { MotionGlobalConfig } from 'motion/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { forgetLoadedCatalog, rememberLoadedCatalog } from '../../core/catalog/catalogService';
import { useCatalogStore } from '../../core/catalog/catalogStore';
import { siteBaseUrl } from '../../core/config';
import { useAuthStore } from '../../core/stores/authStore';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { RECENTS_KEY } from './storedLists';
import { TOOL_FAILED_TEXT } from './ToolBody';
import ToolsPanel from './ToolsPanel';

vi.mock('../registry/components', async (importActual) => {
    const actual = await importActual<typeof import('../registry/components')>();
    const broken = () => {
        throw new Error('tool bug');
    };
    return {
        ...actual,
        toolComponents: { ...actual.toolComponents, similarity: actual.lazyTool(async () => ({ default: broken })) },
    };
});

const WEB_CATALOG = {
    version: 'web-1',
    updatedAt: '2026-01-01',
    categories: [{ id: 'dev', label: '开发', sections: [] }],
    tools: {
        l1: [
            { id: 'web-text', label: '网页文本' },
            { id: 'web-empty', label: '空的分类' },
        ],
        l2: [
            { id: 'wt-1', l1: 'web-text', label: '常用' },
            { id: 'wt-2', l1: 'web-text', label: '没有工具' },
        ],
        items: [
            { id: 'word-count', name: '网页字数', desc: '统计', l1: 'web-text', l2: 'wt-1', href: '/t/wc' },
            { id: 'remote-tool', name: '远程工具', desc: '在网页上', l1: 'web-text', l2: 'wt-1', href: 'remote' },
            { id: 'nowhere', name: '无处可去', l1: 'web-text', l2: 'wt-1' },
        ],
    },
};

async function settle(ms = 0) {
    await act(async () => {
        await vi.advanceTimersByTimeAsync(ms);
    });
}

describe('ToolsPanel', () => {
    let shell: FakeShell;

    beforeAll(() => {
        MotionGlobalConfig.skipAnimations = true;
        Element.prototype.scrollIntoView = () => undefined;
    });

    beforeEach(() => {
        vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
        localStorage.clear();
        shell = installFakeShell();
        for (const cmd of ['log_user_action', 'plugin:opener|open_url', 'plugin:clipboard-manager|read_text']) {
            shell.answer(cmd, null);
        }
        shell.answer('list_installed_browsers', []);
        useAuthStore.setState({ user: { uid: 'u1', email: 'a@b.c', isNewUser: false } } as never);
    });

    afterEach(() => {
        shell.uninstall();
        forgetLoadedCatalog();
        useCatalogStore.setState({ catalogVersion: null });
        useAuthStore.setState({ user: null } as never);
        vi.useRealTimers();
    });

    const cards = () => screen.getAllByRole('listitem').map((li) => li.textContent);

    it('lists the local groups, focuses the search 40 ms after the list shows and logs a search once', async () => {
        render(<ToolsPanel />);
        const search = screen.getByRole('searchbox', { name: '搜索工具' });
        expect(document.activeElement).not.toBe(search);
        await settle(40);
        expect(document.activeElement).toBe(search);
        const rail = screen.getByRole('navigation', { name: '工具分类' });
        expect(within(rail).getByRole('button', { name: '计算与换算' }).getAttribute('aria-current')).toBe('true');
        fireEvent.click(within(rail).getByRole('button', { name: '文本与字符' }));
        const chips = screen.getByRole('navigation', { name: '工具方向' });
        expect(within(chips).getByRole('button', { name: '整理' }).getAttribute('aria-current')).toBe('true');
        expect(cards()[0]).toContain('字数统计');

        for (const text of ['m', 'md', 'md ']) fireEvent.change(search, { target: { value: text } });
        expect(cards().some((card) => card?.includes('目录生成'))).toBe(true);
        await settle(399);
        const searches = () => shell.calls.filter((c) => c.cmd === 'log_user_action' && c.args.action === 'search');
        expect(searches()).toEqual([]);
        await settle(1);
        expect(searches().map((c) => c.args.target)).toEqual(['md']);
    });

    it('shows the catalogue’s tools section: local where mapped, the browser otherwise', async () => {
        rememberLoadedCatalog(WEB_CATALOG, Date.now(), 'network');
        act(() => useCatalogStore.setState({ catalogVersion: 'web-1' }));
        render(<ToolsPanel />);
        const rail = screen.getByRole('navigation', { name: '工具分类' });
        expect(within(rail).getAllByRole('button').map((b) => b.textContent)).toEqual(['网页文本', '空的分类']);
        expect(cards()).toEqual([expect.stringContaining('网页字数'), expect.stringContaining('远程工具'), expect.stringContaining('无处可去')]);

        fireEvent.click(screen.getByRole('button', { name: /远程工具/ }));
        await settle();
        expect(shell.calls.find((c) => c.cmd === 'plugin:opener|open_url')?.args).toEqual({
            url: `${siteBaseUrl()}/remote`,
        });
        expect(JSON.parse(localStorage.getItem(RECENTS_KEY)!)).toEqual(['remote-tool']);

        fireEvent.click(screen.getByRole('button', { name: /无处可去/ }));
        await settle();
        expect(screen.queryByRole('button', { name: '返回列表' })).toBeNull();

        fireEvent.click(screen.getByRole('button', { name: /网页字数/ }));
        await settle();
        expect(screen.getByRole('heading', { name: '字数统计' })).toBeDefined();
        expect(JSON.parse(localStorage.getItem(RECENTS_KEY)!)).toEqual(['word-count', 'remote-tool']);
        fireEvent.click(screen.getByRole('button', { name: '返回列表' }));

        fireEvent.click(within(screen.getByRole('navigation', { name: '工具方向' })).getByRole('button', { name: '没有工具' }));
        expect(screen.getByText('这个方向还没有工具')).toBeDefined();
        // the list view is drawn afresh after back
        fireEvent.click(within(screen.getByRole('navigation', { name: '工具分类' })).getByRole('button', { name: '空的分类' }));
        expect(screen.getByText('这个方向还没有工具')).toBeDefined();
        expect(within(screen.getByRole('navigation', { name: '工具方向' })).queryAllByRole('button')).toEqual([]);
    });

    it('stars a card without opening it and keeps the stars of web ids with a web section', async () => {
        localStorage.setItem('zemlo.favorite.tools', JSON.stringify(['remote-tool', 'gone']));
        const { unmount } = render(<ToolsPanel />);
        // without a web section only local tools show as favourites
        fireEvent.click(within(screen.getByRole('navigation', { name: '工具分类' })).getByRole('button', { name: '文本与字符' }));
        const wordCount = screen.getAllByRole('listitem')[0]!;
        fireEvent.click(within(wordCount).getByRole('button', { name: '收藏' }));
        expect(within(wordCount).getByRole('button', { name: '取消收藏' })).toBeDefined();
        expect(screen.queryByRole('button', { name: '返回列表' })).toBeNull();
        expect(JSON.parse(localStorage.getItem('zemlo.favorite.tools')!)).toEqual(['remote-tool', 'gone', 'word-count']);
        unmount();

        rememberLoadedCatalog(WEB_CATALOG, Date.now(), 'network');
        act(() => useCatalogStore.setState({ catalogVersion: 'web-1' }));
        render(<ToolsPanel />);
        const [web, remote] = screen.getAllByRole('listitem');
        expect(within(web!).getByRole('button', { name: '取消收藏' })).toBeDefined();
        fireEvent.click(within(remote!).getByRole('button', { name: '取消收藏' }));
        expect(JSON.parse(localStorage.getItem('zemlo.favorite.tools')!)).toEqual(['gone', 'word-count']);
    });

    it('keeps the panel and "返回列表" working when a tool fails', async () => {
        const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
        const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
        render(<ToolsPanel />);
        fireEvent.change(screen.getByRole('searchbox', { name: '搜索工具' }), { target: { value: '相似度' } });
        fireEvent.click(screen.getByRole('button', { name: /文本相似度/ }));
        await settle();
        await act(async () => {
            await vi.dynamicImportSettled();
        });
        await settle();
        expect(screen.getByRole('alert').textContent).toBe(TOOL_FAILED_TEXT);
        fireEvent.click(screen.getByRole('button', { name: '返回列表' }));
        expect(screen.getByRole('searchbox', { name: '搜索工具' })).toHaveProperty('value', '相似度');
        warn.mockRestore();
        error.mockRestore();
    });
});
