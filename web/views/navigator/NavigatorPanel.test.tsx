import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { MotionGlobalConfig } from 'motion/react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { useCatalogStore } from '../../core/catalog/catalogStore';
import type { WebsiteCategoryItem } from '../../core/commands/types';
import { useToastStore } from '../../core/stores/toastStore';
import { useUiStore } from '../../core/stores/uiStore';
import { advance, heldAnswer } from '../../test/async';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { applyNavigatorCatalog, applyNodes, resetCatalog } from '../../test/navigatorCatalog';
import {
    bookmarkRecord,
    checkEntry,
    EMPTY_CHECK,
    navigatorCatalog,
    searchItem,
    userSite,
} from '../../test/navigatorFixtures';
import { signIn } from '../../test/signIn';
import { takeAddSitePrefill } from './addSite/prefillHolder';
import NavigatorPanel, { SEARCH_FOCUS_DELAY_MS, SEARCH_QUIET_MS } from './NavigatorPanel';
import { CONFIRM_DELETE_MS } from './useMySites';

const NETWORK = '网络开小差了，稍后再试';

let shell: FakeShell;
let clock = Date.UTC(2026, 2, 1);

async function open() {
    const view = render(<NavigatorPanel />);
    await advance();
    return view;
}

const calls = (cmd: string) => shell.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
const searchField = () => screen.getByRole('searchbox', { name: '搜索网站' }) as HTMLInputElement;
async function search(text: string) {
    fireEvent.change(searchField(), { target: { value: text } });
    await advance(SEARCH_QUIET_MS);
}
const cardNames = () =>
    [...document.querySelectorAll('[data-component="SITE-CARD"]')].map(
        (card) => card.querySelector('button span span')?.textContent,
    );
const alertText = () => screen.queryByRole('alert')?.textContent ?? null;
const toast = () => useToastStore.getState().text;

beforeAll(() => {
    MotionGlobalConfig.skipAnimations = true;
});
afterAll(() => {
    MotionGlobalConfig.skipAnimations = false;
});

beforeEach(() => {
    vi.useFakeTimers({
        toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'],
    });
    clock += 600_000;
    vi.setSystemTime(clock);
    shell = installFakeShell();
    shell.answer('search_websites', { source: 'cloud', items: [] });
    shell.answer('check_website', EMPTY_CHECK);
    shell.answer('log_user_action', null);
    shell.answer('upsert_website_recent', { ok: true, action: null, trimmed: null, skipped: null });
    shell.answer('list_installed_browsers', []);
    shell.answer('plugin:opener|open_url', null);
    shell.answer('user_website_api', { items: [] });
    shell.answer('get_bookmarks', { items: [] });
    signIn('u1');
    applyNavigatorCatalog();
    useUiStore.setState({
        activePanel: 'category',
        isLoginPanelOpen: false,
        resumePanelAfterAuth: null,
        voiceSearchQuery: null,
    });
    useToastStore.setState({ text: null });
});

afterEach(() => {
    shell.uninstall();
    signIn(null);
    resetCatalog();
    takeAddSitePrefill();
    vi.restoreAllMocks();
    vi.useRealTimers();
});

describe('the category view', () => {
    it('shows the functions, the first direction and its sites by group, from the catalogue', async () => {
        await open();
        const functions = screen.getByRole('navigation', { name: '职能' });
        expect(
            within(functions)
                .getAllByRole('button')
                .map((b) => b.textContent),
        ).toEqual(['开发', '设计']);
        expect(
            within(functions).getByRole('button', { name: '开发' }).getAttribute('aria-current'),
        ).toBe('true');
        const directions = screen.getByRole('navigation', { name: '方向' });
        expect(
            within(directions)
                .getAllByRole('button')
                .map((b) => b.textContent),
        ).toEqual(['前端', '数据']);
        expect(screen.getAllByRole('heading', { level: 3 }).map((h) => h.textContent)).toEqual(
            expect.arrayContaining(['界面', '接口']),
        );
        expect(cardNames()).toEqual(['Figma', 'Sketch', 'Postman']);
        expect(screen.getByText('协作式界面设计工具，浏览器里就')).toBeDefined();
        expect(screen.getAllByText('直连')).toHaveLength(3);
        expect(calls('search_websites')).toEqual([]);

        fireEvent.click(within(functions).getByRole('button', { name: '设计' }));
        await advance();
        expect(
            within(directions).getByRole('button', { name: '原型' }).getAttribute('aria-current'),
        ).toBe('true');
        expect(cardNames()).toEqual(['Axure']);
        fireEvent.click(within(functions).getByRole('button', { name: '开发' }));
        await advance();
        fireEvent.click(within(directions).getByRole('button', { name: '数据' }));
        await advance();
        expect(cardNames()).toEqual(['DBeaver']);
    });

    it('falls back to the built-in service functions, whose directions are empty', async () => {
        resetCatalog();
        await open();
        const functions = screen.getByRole('navigation', { name: '职能' });
        expect(within(functions).getAllByRole('button')).toHaveLength(12);
        expect(within(functions).getAllByRole('button')[0]!.textContent).toBe('开发');
        expect(screen.getByText('这个方向还没有网站')).toBeDefined();
    });

    it('asks each group when the direction answers nothing; foreign sites close the list under 其他', async () => {
        applyNavigatorCatalog(navigatorCatalog(), { index: false });
        shell.handle('search_websites', ({ query }) => {
            if (query === 'dev__web__ui')
                return {
                    source: 'cloud',
                    items: [
                        searchItem('figma', 'Figma', 'dev__web__ui'),
                        searchItem('odd', 'Odd', 'misc'),
                    ],
                };
            if (query === 'dev__web__api') throw '云函数请求失败';
            return { source: 'cloud', items: [] };
        });
        await open();
        expect(calls('search_websites')).toEqual([
            { query: 'dev__web', uid: 'u1' },
            { query: 'dev__web__ui', uid: 'u1' },
            { query: 'dev__web__api', uid: 'u1' },
        ]);
        const headings = screen.getAllByRole('heading', { level: 3 }).map((h) => h.textContent);
        expect(headings.slice(-2)).toEqual(['界面', '其他']);
        expect(cardNames()).toEqual(['Figma', 'Odd']);
        expect(alertText()).toBeNull();
    });

    it('shows the network error when a direction without groups fails', async () => {
        resetCatalog();
        applyNodes([
            {
                id: 'f',
                name: 'F',
                icon: '',
                sortOrder: 0,
                type: 'service',
                parentId: null,
                level: 1,
                slug: null,
            },
            {
                id: 'f__d',
                name: 'D',
                icon: '',
                sortOrder: 0,
                type: 'service',
                parentId: 'f',
                level: 2,
                slug: null,
            },
        ] satisfies WebsiteCategoryItem[]);
        shell.reject('search_websites', '云函数 HTTP 错误 (searchWebsites): 502');
        signIn(null);
        await open();
        expect(calls('search_websites')).toEqual([{ query: 'f__d', uid: '' }]);
        expect(alertText()).toBe(NETWORK);
        expect(screen.queryByText('这个方向还没有网站')).toBeNull();
    });

    it('drops the answer for a direction the user has left', async () => {
        applyNavigatorCatalog(navigatorCatalog(), { index: false });
        const held = heldAnswer();
        shell.handle('search_websites', ({ query }) =>
            query === 'dev__web'
                ? held.promise
                : { source: 'cloud', items: [searchItem('dbeaver', 'DBeaver', 'dev__data__db')] },
        );
        await open();
        expect(screen.getByRole('status', { name: '加载中' })).toBeDefined();
        fireEvent.click(screen.getByRole('button', { name: '数据' }));
        await advance();
        held.release({ source: 'cloud', items: [searchItem('figma', 'Figma', 'dev__web__ui')] });
        await advance();
        expect(cardNames()).toEqual(['DBeaver']);
    });

    it('reloads the direction when the interest profile is saved', async () => {
        applyNavigatorCatalog(navigatorCatalog(), { index: false });
        shell.answer('search_websites', {
            source: 'cloud',
            items: [searchItem('figma', 'Figma', 'dev__web__ui')],
        });
        await open();
        act(() => useUiStore.getState().bumpContentRevision());
        await advance();
        expect(calls('search_websites').map((c) => c.query)).toEqual(['dev__web', 'dev__web']);
    });
});

describe('typed search', () => {
    it('searches once, 180 ms after the last change, for the text then in the field', async () => {
        applyNavigatorCatalog(navigatorCatalog(), { index: false });
        await open();
        shell.calls.length = 0;
        fireEvent.change(searchField(), { target: { value: 'abc' } });
        await advance(100);
        fireEvent.change(searchField(), { target: { value: 'ab ' } });
        await advance(SEARCH_QUIET_MS - 1);
        expect(calls('search_websites')).toEqual([]);
        await advance(1);
        expect(calls('search_websites')).toEqual([{ query: 'ab', uid: 'u1' }]);
        fireEvent.change(searchField(), { target: { value: ' ab' } });
        await advance(SEARCH_QUIET_MS);
        expect(calls('search_websites')).toHaveLength(1);
    });

    it('drops the late answer of a search once a newer one has begun', async () => {
        applyNavigatorCatalog(navigatorCatalog(), { index: false });
        const held = heldAnswer();
        shell.handle('search_websites', ({ query }) =>
            query === 'abc'
                ? held.promise
                : { source: 'cloud', items: [searchItem('sketch', 'Sketch', 'dev__web__ui')] },
        );
        await open();
        await search('abc');
        await search('ab');
        held.release({ source: 'cloud', items: [searchItem('figma', 'Figma', 'dev__web__ui')] });
        await advance();
        expect(cardNames()).toEqual(['Sketch']);
    });

    it('returns to the direction, reloading it, when the field is cleared', async () => {
        applyNavigatorCatalog(navigatorCatalog(), { index: false });
        shell.handle('search_websites', ({ query }) => ({
            source: 'cloud',
            items:
                query === 'dev__web'
                    ? [searchItem('figma', 'Figma', 'dev__web__ui')]
                    : [searchItem('x', 'X', null)],
        }));
        await open();
        await search('x');
        expect(screen.queryByRole('navigation', { name: '职能' })).toBeNull();
        expect(cardNames()).toEqual(['X']);
        await search('  ');
        expect(screen.getByRole('navigation', { name: '职能' })).toBeDefined();
        expect(cardNames()).toEqual(['Figma']);
        expect(calls('search_websites').map((c) => c.query)).toEqual(['dev__web', 'x', 'dev__web']);
    });

    it('answers from the catalogue and checks an address: the strip offers the exact match', async () => {
        shell.answer('check_website', {
            ...EMPTY_CHECK,
            exact: checkEntry('figma', 'Figma', 'https://www.figma.com/'),
        });
        await open();
        await search('figma.com');
        expect(calls('search_websites')).toEqual([]);
        expect(calls('check_website')).toEqual([{ url: 'figma.com', keyword: null }]);
        expect(cardNames()).toEqual(['Figma']);
        expect(screen.getByText('站内已收录：Figma')).toBeDefined();
        fireEvent.click(screen.getByRole('button', { name: '打开' }));
        await advance();
        expect(calls('upsert_website_recent')).toEqual([
            {
                uid: 'u1',
                website: {
                    websiteId: 'figma',
                    url: 'https://www.figma.com/',
                    name: 'Figma',
                    icon: '',
                    category: null,
                    occupations: [],
                },
            },
        ]);
        expect(calls('plugin:opener|open_url')).toEqual([{ url: 'https://www.figma.com/' }]);
    });

    it.each([
        [
            'an exact match',
            { ...EMPTY_CHECK, exact: checkEntry('n', 'Nowhere') },
            '站内已收录：Nowhere',
            ['打开'],
        ],
        [
            'an own pending submission',
            { ...EMPTY_CHECK, ownPending: checkEntry('n', 'Mine') },
            '你已提交「Mine」，审核中',
            ['添加到我的站点'],
        ],
        ['nothing known', EMPTY_CHECK, '没找到这个站', ['添加到我的站点', '提交收录']],
    ])('with no results and %s shows its not-found view', async (_name, check, reason, buttons) => {
        shell.answer('check_website', check);
        await open();
        await search('nowhere.example');
        const box = screen.getByText(reason).closest('.zemlo-empty') as HTMLElement;
        expect(
            within(box)
                .getAllByRole('button')
                .map((b) => b.textContent),
        ).toEqual(buttons);
        if (reason === '没找到这个站') {
            expect(within(box).getByText('可以存到我的站点，或提交收录（需审核）')).toBeDefined();
        }
    });

    it('a failed search shows the network error and an empty list', async () => {
        applyNavigatorCatalog(navigatorCatalog(), { index: false });
        await open();
        shell.reject('search_websites', '[UNKNOWN] 云函数返回失败');
        await search('figma');
        expect(alertText()).toBe(NETWORK);
        expect(cardNames()).toEqual([]);
    });

    it('searches every text but logs only those without questions, addresses or numbers', async () => {
        await open();
        for (const text of ['怎么用？', 'mail lin@example.com', '138-0013-8000', '设计工具'])
            await search(text);
        expect(calls('log_user_action')).toEqual([
            { uid: 'u1', action: 'search', target: '设计工具', metadata: {} },
        ]);
    });

    it('runs a spoken search at once, without the check, and does not repeat it', async () => {
        applyNavigatorCatalog(navigatorCatalog(), { index: false });
        useUiStore.setState({ voiceSearchQuery: 'figma.com' });
        await open();
        expect(searchField().value).toBe('figma.com');
        expect(useUiStore.getState().voiceSearchQuery).toBeNull();
        await advance(SEARCH_QUIET_MS);
        expect(calls('search_websites')).toEqual([{ query: 'figma.com', uid: 'u1' }]);
        expect(calls('check_website')).toEqual([]);
    });
});

describe('opening sites and bookmarks', () => {
    it('logs, records the recent and opens the address', async () => {
        await open();
        fireEvent.click(screen.getByRole('button', { name: /^Figma/ }));
        await advance();
        expect(calls('log_user_action')).toEqual([
            { uid: 'u1', action: 'open_website', target: 'figma', metadata: {} },
        ]);
        expect(calls('upsert_website_recent')).toEqual([
            {
                uid: 'u1',
                website: {
                    websiteId: 'figma',
                    url: 'https://www.figma.com/',
                    name: 'Figma',
                    icon: '',
                    category: 'dev__web__ui',
                    occupations: [],
                },
            },
        ]);
        expect(calls('plugin:opener|open_url')).toEqual([{ url: 'https://www.figma.com/' }]);
    });

    it('a signed-out star opens the sign-in without remembering the navigator', async () => {
        signIn(null);
        await open();
        fireEvent.click(screen.getAllByRole('button', { name: '加入个人常用' })[0]!);
        await advance();
        expect(useUiStore.getState().isLoginPanelOpen).toBe(true);
        expect(useUiStore.getState().resumePanelAfterAuth).toBeNull();
        expect(calls('toggle_bookmark')).toEqual([]);
    });

    it('switches a bookmark, puts it first at once and then takes the reloaded list', async () => {
        const added = bookmarkRecord('figma', 'Figma', 'https://www.figma.com/');
        const older = bookmarkRecord('old', 'Old', 'https://old.example/');
        useCatalogStore.setState({ bookmarks: [older, { ...added, id: 'stale' }] });
        const reload = heldAnswer();
        shell.answer('toggle_bookmark', { action: 'added', bookmark: added });
        shell.handle('get_bookmarks', () => reload.promise);
        await open();
        const star = screen.getAllByRole('button', { name: /^(加入|移出)个人常用$/ })[0]!;
        fireEvent.click(star);
        await advance();
        expect(calls('toggle_bookmark')).toEqual([
            {
                uid: 'u1',
                website: {
                    websiteId: 'figma',
                    url: 'https://www.figma.com/',
                    name: 'Figma',
                    icon: '',
                    category: 'dev__web__ui',
                    occupations: [],
                },
            },
        ]);
        expect(useCatalogStore.getState().bookmarks.map((b) => b.id)).toEqual(['b-figma', 'b-old']);
        expect(star.hasAttribute('disabled')).toBe(true);
        reload.release({ items: [added] });
        await advance();
        expect(useCatalogStore.getState().bookmarks.map((b) => b.id)).toEqual(['b-figma']);
        expect(screen.getAllByRole('button', { name: '移出个人常用' })).toHaveLength(1);
        expect(star.hasAttribute('disabled')).toBe(false);
    });

    it('drops every bookmark of the address on "removed"; a failure shows the network error', async () => {
        useCatalogStore.setState({
            bookmarks: [bookmarkRecord('figma', 'Figma', 'https://www.figma.com/')],
        });
        shell.answer('toggle_bookmark', { action: 'removed', bookmark: null });
        shell.reject('get_bookmarks', '云函数请求失败');
        await open();
        fireEvent.click(screen.getByRole('button', { name: '移出个人常用' }));
        await advance();
        expect(useCatalogStore.getState().bookmarks).toEqual([]);
        expect(alertText()).toBe(NETWORK);
    });
});

describe('the favourites view', () => {
    it('lists my sites, then bookmarks; an own site opens with its host and no website id', async () => {
        shell.answer('user_website_api', {
            items: [userSite('m1', 'Mine', 'https://www.mine.example/a')],
        });
        useCatalogStore.setState({
            bookmarks: [bookmarkRecord('figma', 'Figma', 'https://www.figma.com/')],
        });
        await open();
        fireEvent.click(screen.getByRole('button', { name: '个人常用' }));
        await advance();
        expect(screen.getByRole('button', { name: '个人常用' }).getAttribute('aria-pressed')).toBe(
            'true',
        );
        expect(screen.getAllByRole('heading', { level: 3 }).map((h) => h.textContent)).toEqual([
            '我的站点',
            '个人常用',
        ]);
        expect(calls('user_website_api')).toEqual([{ action: 'localList', item: null, id: null }]);
        fireEvent.click(screen.getByRole('button', { name: 'Mine' }));
        await advance();
        expect(calls('log_user_action')).toEqual([
            { uid: 'u1', action: 'open_website', target: 'mine.example', metadata: {} },
        ]);
        expect(calls('upsert_website_recent')[0]!.website).toMatchObject({
            websiteId: null,
            url: 'https://www.mine.example/a',
        });
        fireEvent.click(screen.getByRole('button', { name: 'Figma' }));
        await advance();
        expect(calls('upsert_website_recent')[1]!.website).toMatchObject({ websiteId: 'figma' });
    });

    it('asks before removing; the question lapses after 4 s; a removal ends in a toast', async () => {
        shell.handle('user_website_api', ({ action }) =>
            action === 'localList'
                ? { items: [userSite('m1', 'Mine', 'https://mine.example/')] }
                : { id: 'm1' },
        );
        await open();
        fireEvent.click(screen.getByRole('button', { name: '个人常用' }));
        await advance();
        fireEvent.click(screen.getByRole('button', { name: '删除 Mine' }));
        expect(screen.getByRole('button', { name: '确认删除' })).toBeDefined();
        await advance(CONFIRM_DELETE_MS);
        expect(screen.queryByRole('button', { name: '确认删除' })).toBeNull();
        fireEvent.click(screen.getByRole('button', { name: '删除 Mine' }));
        fireEvent.click(screen.getByRole('button', { name: '确认删除' }));
        expect(screen.getByRole('button', { name: '删除中' })).toHaveProperty('disabled', true);
        await advance();
        expect(calls('user_website_api').at(-1)).toEqual({
            action: 'localRemove',
            item: null,
            id: 'm1',
        });
        expect(screen.queryByRole('button', { name: 'Mine' })).toBeNull();
        expect(screen.getByText('还没有我的站点，搜索后可添加到我的站点')).toBeDefined();
        expect(toast()).toBe('已从我的站点移除');
    });

    it('shows a failed removal as a toast and keeps the site', async () => {
        shell.handle('user_website_api', ({ action }) => {
            if (action === 'localList')
                return { items: [userSite('m1', 'Mine', 'https://mine.example/')] };
            throw '[NEED_LOGIN] 请先登录';
        });
        await open();
        fireEvent.click(screen.getByRole('button', { name: '个人常用' }));
        await advance();
        fireEvent.click(screen.getByRole('button', { name: '删除 Mine' }));
        fireEvent.click(screen.getByRole('button', { name: '确认删除' }));
        await advance();
        expect(toast()).toBe('请先登录');
        expect(screen.getByRole('button', { name: 'Mine' })).toBeDefined();
    });

    it('signed out: no own sites, a sign-in hint for bookmarks; a failed load is only logged', async () => {
        const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
        shell.reject('user_website_api', '云函数请求失败');
        await open();
        expect(warn).toHaveBeenCalledWith('[mySites] 拉取失败', '云函数请求失败');
        fireEvent.click(screen.getByRole('button', { name: '个人常用' }));
        await advance();
        expect(screen.getByText('还没有我的站点，搜索后可添加到我的站点')).toBeDefined();
        expect(screen.getByText('还没有个人常用')).toBeDefined();

        act(() => signIn(null));
        await advance();
        expect(screen.queryByText('我的站点')).toBeNull();
        expect(screen.getByText('登录后就能同步个人常用')).toBeDefined();
        expect(calls('user_website_api')).toHaveLength(1);
    });
});

describe('adding a site', () => {
    it('signed in: opens the dialog filled from the search; a local addition shows my sites', async () => {
        let listed = 0;
        shell.handle('user_website_api', ({ action }) => {
            if (action === 'localList') {
                listed += 1;
                return {
                    items:
                        listed > 1
                            ? [userSite('n1', 'nowhere.example', 'https://nowhere.example/')]
                            : [],
                };
            }
            return {
                item: userSite('n1', 'nowhere.example', 'https://nowhere.example/'),
                duplicate: false,
            };
        });
        await open();
        await search('nowhere.example');
        fireEvent.click(screen.getByRole('button', { name: '提交收录' }));
        await advance();
        const dialog = screen.getByRole('dialog', { name: '添加站点' });
        expect((within(dialog).getByPlaceholderText('例如：Figma') as HTMLInputElement).value).toBe(
            'nowhere.example',
        );
        expect(
            (within(dialog).getByPlaceholderText('example.com 或 https://…') as HTMLInputElement)
                .value,
        ).toBe('https://nowhere.example/');
        expect(
            within(dialog).getByRole('button', { name: '云端 · 提交收录（需审核）' }).className,
        ).toContain('zemlo-btn-primary');
        fireEvent.click(within(dialog).getByRole('button', { name: '本地 · 只存到我的站点' }));
        await advance();
        expect(searchField().value).toBe('');
        expect(screen.getByRole('button', { name: '个人常用' }).getAttribute('aria-pressed')).toBe(
            'true',
        );
        expect(screen.getByRole('button', { name: 'nowhere.example' })).toBeDefined();
        expect(within(dialog).getByRole('heading', { name: '已加入我的站点' })).toBeDefined();
    });

    it('signed out: remembers the site, asks for a sign-in and reopens the dialog after it', async () => {
        signIn(null);
        const view = await open();
        await search('好用的工具');
        fireEvent.click(screen.getByRole('button', { name: '添加到我的站点' }));
        expect(useUiStore.getState().isLoginPanelOpen).toBe(true);
        expect(useUiStore.getState().resumePanelAfterAuth).toBe('category');
        view.unmount();

        await advance(119_000);
        signIn('u1');
        await open();
        const dialog = screen.getByRole('dialog', { name: '添加站点' });
        expect((within(dialog).getByPlaceholderText('例如：Figma') as HTMLInputElement).value).toBe(
            '好用的工具',
        );
        // The search field does not take the focus from the dialog.
        await advance(SEARCH_FOCUS_DELAY_MS);
        expect(dialog.contains(document.activeElement)).toBe(true);
    });

    it('signed out: after more than two minutes the dialog stays closed', async () => {
        signIn(null);
        const view = await open();
        await search('好用的工具');
        fireEvent.click(screen.getByRole('button', { name: '添加到我的站点' }));
        view.unmount();
        await advance(121_000);
        signIn('u1');
        await open();
        expect(screen.queryByRole('dialog')).toBeNull();
    });
});

describe('keyboard and toolbar', () => {
    it('takes the focus from the bar button into its search field once shown', async () => {
        const barButton = document.body.appendChild(document.createElement('button'));
        barButton.focus();
        await open();
        await advance(SEARCH_FOCUS_DELAY_MS);
        expect(document.activeElement).toBe(searchField());
        barButton.remove();
    });

    it('moves the highlight one card per arrow from the search field and opens it with Enter', async () => {
        await open();
        act(() => searchField().focus());
        const active = () =>
            document.querySelector('[data-kb-active="true"] [data-component="SITE-CARD"]')
                ?.textContent;
        expect(active()).toContain('Figma');
        fireEvent.keyDown(searchField(), { key: 'ArrowDown' });
        expect(active()).toContain('Sketch');
        fireEvent.keyDown(searchField(), { key: 'ArrowUp' });
        fireEvent.keyDown(searchField(), { key: 'ArrowUp' });
        expect(active()).toContain('Postman');
        fireEvent.keyDown(searchField(), { key: 'Enter' });
        await advance();
        expect(calls('plugin:opener|open_url')).toEqual([{ url: 'https://postman.com/' }]);
    });

    it('starts the highlight at the top of another list, even one of the same length', async () => {
        shell.answer('user_website_api', {
            items: [
                userSite('m1', 'One', 'https://one.example/'),
                userSite('m2', 'Two', 'https://two.example/'),
            ],
        });
        useCatalogStore.setState({
            bookmarks: [bookmarkRecord('b', 'Three', 'https://three.example/')],
        });
        await open();
        fireEvent.keyDown(window, { key: 'ArrowDown' });
        fireEvent.click(screen.getByRole('button', { name: '个人常用' }));
        await advance();
        expect(document.querySelector('[data-kb-active="true"]')?.textContent).toContain('One');
    });

    it('leaves the keys to the add-site dialog while it is open', async () => {
        useUiStore.setState({ voiceSearchQuery: null });
        await open();
        await search('nowhere.example');
        fireEvent.click(screen.getByRole('button', { name: '添加到我的站点' }));
        await advance();
        fireEvent.keyDown(window, { key: 'Enter' });
        await advance();
        expect(calls('plugin:opener|open_url')).toEqual([]);
        fireEvent.keyDown(window, { key: 'Escape' });
        await advance();
        expect(screen.queryByRole('dialog')).toBeNull();
        expect(useUiStore.getState().activePanel).toBe('category');
    });

    it('全网加速 only says it is coming', async () => {
        await open();
        fireEvent.click(screen.getByRole('button', { name: '全网加速' }));
        expect(toast()).toBe('即将开放');
    });
});
