import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { signIn } from '../../test/signIn';
import { buildCatalogIndex, clearCatalogIndex } from '../catalog/catalogIndex';
import { invokeCheckWebsite } from './checkWebsite';
import { invokeSearchWebsites } from './searchWebsites';
import { invokeToggleBookmark } from './toggleBookmark';
import { invokeUpsertWebsiteRecent } from './upsertWebsiteRecent';
import {
    invokeUserWebsiteApi,
    invokeUserWebsiteApiLocalAdd,
    invokeUserWebsiteApiLocalList,
    invokeUserWebsiteApiLocalRemove,
    invokeUserWebsiteApiSubmit,
} from './userWebsiteApi';

let shell: FakeShell;

beforeEach(() => {
    shell = installFakeShell();
    for (const cmd of [
        'search_websites',
        'upsert_website_recent',
        'toggle_bookmark',
        'check_website',
        'user_website_api',
    ]) {
        shell.answer(cmd, { sent: cmd });
    }
});

afterEach(() => {
    shell.uninstall();
    signIn(null);
    clearCatalogIndex();
    vi.restoreAllMocks();
});

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('invokeSearchWebsites', () => {
    it.each([
        ['signed in, no uid passed: the user', 'u1', [], 'u1'],
        ['signed out, no uid passed: empty text', null, [], ''],
        ['a passed uid wins', 'u1', ['u9'], 'u9'],
        ['a passed null sends empty text', 'u1', [null], ''],
    ] as const)('%s', async (_name, user, extra, uid) => {
        signIn(user);
        await invokeSearchWebsites(' figma ', ...(extra as [string | null]));
        expect(shell.calls).toEqual([{ cmd: 'search_websites', args: { query: ' figma ', uid } }]);
    });

    it('answers from the catalogue index without a call when it holds websites', async () => {
        buildCatalogIndex(
            [
                {
                    id: 'f',
                    name: 'Figma',
                    url: 'https://figma.com/',
                    icon: '',
                    description: '',
                    categoryId: 'g',
                    occupations: [],
                },
            ],
            [],
        );
        const answer = await invokeSearchWebsites('fig');
        expect(answer.source).toBe('catalog');
        expect(answer.items.map((i) => i.id)).toEqual(['f']);
        expect(shell.calls).toEqual([]);
    });
});

describe('invokeUpsertWebsiteRecent', () => {
    it('sends the trimmed url, the url as name when empty and defaults for what is absent', async () => {
        signIn('u1');
        invokeUpsertWebsiteRecent({ url: ' https://a.example/ ', name: '' });
        invokeUpsertWebsiteRecent({
            websiteId: 'w1',
            url: 'https://b.example/',
            name: 'B',
            icon: 'b.png',
            category: 'g',
            occupations: ['dev'],
        });
        expect(shell.calls.map((c) => c.args)).toEqual([
            {
                uid: 'u1',
                website: {
                    websiteId: null,
                    url: 'https://a.example/',
                    name: 'https://a.example/',
                    icon: '',
                    category: null,
                    occupations: [],
                },
            },
            {
                uid: 'u1',
                website: {
                    websiteId: 'w1',
                    url: 'https://b.example/',
                    name: 'B',
                    icon: 'b.png',
                    category: 'g',
                    occupations: ['dev'],
                },
            },
        ]);
    });

    it('sends nothing signed out or for a blank url, and only logs a failure', async () => {
        invokeUpsertWebsiteRecent({ url: 'https://a.example/', name: 'A' });
        signIn('u1');
        invokeUpsertWebsiteRecent({ url: '   ', name: 'A' });
        expect(shell.calls).toEqual([]);

        const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
        shell.reject('upsert_website_recent', '云函数请求失败');
        expect(invokeUpsertWebsiteRecent({ url: 'https://a.example/', name: 'A' })).toBeUndefined();
        await settle();
        expect(warn).toHaveBeenCalledWith('[upsertWebsiteRecent]', '云函数请求失败');
    });
});

describe('invokeToggleBookmark', () => {
    const site = { websiteId: null, url: 'https://a.example/', name: 'A' };

    it('sends the passed uid or the signed-in one with the website', async () => {
        signIn('u1');
        await invokeToggleBookmark(site);
        await invokeToggleBookmark({ ...site, icon: 'i', category: 'g', occupations: ['x'] }, 'u2');
        expect(shell.calls.map((c) => c.args)).toEqual([
            {
                uid: 'u1',
                website: {
                    websiteId: null,
                    url: 'https://a.example/',
                    name: 'A',
                    icon: '',
                    category: null,
                    occupations: [],
                },
            },
            {
                uid: 'u2',
                website: {
                    websiteId: null,
                    url: 'https://a.example/',
                    name: 'A',
                    icon: 'i',
                    category: 'g',
                    occupations: ['x'],
                },
            },
        ]);
    });

    it('rejects "请先登录" signed out without a call', async () => {
        await expect(invokeToggleBookmark(site)).rejects.toThrow('请先登录');
        expect(shell.calls).toEqual([]);
    });
});

describe('invokeCheckWebsite', () => {
    it.each([
        [
            'trimmed url, no keyword',
            { url: ' example.com ' },
            { url: 'example.com', keyword: null },
        ],
        ['keyword only', { url: '  ', keyword: ' Figma ' }, { url: null, keyword: 'Figma' }],
        ['both', { url: 'a.com', keyword: 'a' }, { url: 'a.com', keyword: 'a' }],
        ['nulls', { url: null, keyword: 'k' }, { url: null, keyword: 'k' }],
    ])('%s', async (_name, input, args) => {
        await invokeCheckWebsite(input);
        expect(shell.calls).toEqual([{ cmd: 'check_website', args }]);
    });

    it('throws "请提供网址或关键词" without a call when both are blank', async () => {
        await expect(invokeCheckWebsite({ url: ' ', keyword: null })).rejects.toThrow(
            '请提供网址或关键词',
        );
        await expect(invokeCheckWebsite({})).rejects.toThrow('请提供网址或关键词');
        expect(shell.calls).toEqual([]);
    });
});

describe('user_website_api wrappers', () => {
    const item = { name: 'A', url: 'https://a.example/', description: '' };

    it.each([
        [
            'localList',
            () => invokeUserWebsiteApiLocalList(),
            { action: 'localList', item: null, id: null },
        ],
        [
            'localAdd',
            () => invokeUserWebsiteApiLocalAdd(item),
            { action: 'localAdd', item, id: null },
        ],
        ['submit', () => invokeUserWebsiteApiSubmit(item), { action: 'submit', item, id: null }],
        [
            'localRemove trims',
            () => invokeUserWebsiteApiLocalRemove(' s1 '),
            { action: 'localRemove', item: null, id: 's1' },
        ],
        [
            'generic: item unchanged, blank id null',
            () => invokeUserWebsiteApi({ action: 'mySubmissions', item: 'x', id: '  ' }),
            { action: 'mySubmissions', item: 'x', id: null },
        ],
    ] as const)('%s', async (_name, run, args) => {
        await run();
        expect(shell.calls).toEqual([{ cmd: 'user_website_api', args }]);
    });

    it('refuses a blank id to remove without a call', async () => {
        await expect(invokeUserWebsiteApiLocalRemove('  ')).rejects.toThrow('站点 id 不能为空');
        expect(shell.calls).toEqual([]);
    });

    it('leaves the signed-out refusal to the native side, passing its text on', async () => {
        shell.reject('user_website_api', '[NEED_LOGIN] 请先登录');
        await expect(invokeUserWebsiteApiLocalList()).rejects.toBe('[NEED_LOGIN] 请先登录');
        expect(shell.calls).toHaveLength(1);
    });
});
