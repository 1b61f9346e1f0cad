import { describe, expect, it, vi } from 'vitest';
import { useToastStore } from '../../../core/stores/toastStore';
import { useUiStore } from '../../../core/stores/uiStore';
import { withUsageLog } from '../../../test/usageLog';
import { resolveSiteAlias, siteAliases } from './aliases';
import { parseVoiceCommand, type VoiceIntent } from './parseVoiceCommand';
import { runVoiceIntent } from './runVoiceIntent';

describe('parseVoiceCommand', () => {
    it.each<[string, VoiceIntent]>([
        ['切换到新闻。', { type: 'switch_category', category: 'news' }],
        ['看工具', { type: 'switch_category', category: 'tools' }],
        ['请帮我切换 分类！', { type: 'switch_category', category: 'category' }],
        ['打开金融', { type: 'switch_category', category: '财务' }],
        ['去数据分析', { type: 'switch_category', category: '数据' }],
        ['打开云', { type: 'switch_category', category: '基础设施' }],
        ['打开备忘录', { type: 'open_memo' }],
        ['帮我看看便签', { type: 'open_memo' }],
        ['我的记录本呢', { type: 'open_memo' }],
        ['看看新闻', { type: 'none', text: '看看新闻' }],
        ['打开 b 站', { type: 'open_website', target: 'b 站' }],
        ['打开网站 notion', { type: 'open_website', target: 'notion' }],
        ['打开一下飞书', { type: 'open_website', target: '飞书' }],
        ['OPEN GitHub', { type: 'open_website', target: 'GitHub' }],
        ['访问 https://example.com', { type: 'open_website', target: 'https://example.com' }],
        ['查天气', { type: 'search', query: '天气' }],
        ['Search  react hooks ?', { type: 'search', query: 'react hooks' }],
        ['去', { type: 'none', text: '去' }],
        ['打开网站', { type: 'none', text: '打开网站' }],
        ['你好', { type: 'none', text: '你好' }],
        ['请打开一个新话题吧', { type: 'none', text: '请打开一个新话题吧' }],
        [' 。！ ', { type: 'none', text: '' }],
    ])('%s', (text, intent) => {
        expect(parseVoiceCommand(text)).toEqual(intent);
    });
});

describe('resolveSiteAlias', () => {
    it.each([
        ['b 站', 'https://www.bilibili.com/'],
        [' GitHub ', 'https://github.com/'],
        ['Stack Overflow', 'https://stackoverflow.com/'],
        ['X', 'https://x.com/'],
        ['微信', 'https://web.wechat.com/'],
        ['  ', null],
        ['toString', null],
        ['不存在的站', null],
    ])('%s → %s', (name, address) => {
        expect(resolveSiteAlias(name)).toBe(address);
    });

    it('leads 40 names to 26 https home pages', () => {
        expect(Object.keys(siteAliases)).toHaveLength(40);
        const pages = new Set(Object.values(siteAliases));
        expect(pages.size).toBe(26);
        for (const page of pages) expect(new URL(page)).toMatchObject({ protocol: 'https:', pathname: expect.stringMatching(/^\/(category\/)?$/) });
    });
});

describe('runVoiceIntent', () => {
    const usage = withUsageLog();
    const toastAnd = () => useToastStore.getState().text;

    it.each<[VoiceIntent, string, string | undefined, Record<string, unknown>]>([
        [{ type: 'open_memo' }, 'memo', '[已执行] 打开便签', { action: 'voice_intent', target: 'open_memo', metadata: {} }],
        [{ type: 'switch_category', category: 'news' }, 'news', '[已执行] 切换到资讯', { target: 'switch_category', metadata: { panel: 'news' } }],
        [{ type: 'switch_category', category: '设计' }, 'category', '[已执行] 切换到设计', { target: 'switch_category', metadata: { categoryId: 'svc-design', name: '设计' } }],
    ])('%o opens %s', async (intent, panel, toast, logged) => {
        useUiStore.setState({ activePanel: 'chat' });
        await expect(runVoiceIntent(intent, 'u1')).resolves.toEqual({ ok: true, toast });
        expect(useUiStore.getState().activePanel).toBe(panel);
        expect(usage.sent()).toEqual([expect.objectContaining({ uid: 'u1', ...logged })]);
    });

    it('reports an unknown category and does nothing', async () => {
        useUiStore.setState({ activePanel: 'chat' });
        await expect(runVoiceIntent({ type: 'switch_category', category: '体育' }, 'u1')).resolves.toEqual({ ok: false, toast: '[未找到] 没有「体育」分类' });
        expect(useUiStore.getState().activePanel).toBe('chat');
        expect(usage.sent()).toEqual([]);
    });

    it('hands a search to the navigator', async () => {
        await expect(runVoiceIntent({ type: 'search', query: '天气' }, null)).resolves.toEqual({ ok: true, toast: '[已执行] 搜索 天气' });
        expect(useUiStore.getState()).toMatchObject({ activePanel: 'category', voiceSearchQuery: '天气' });
    });

    it('opens a spoken site name, logs it and records it as recent', async () => {
        usage.shell.answer('plugin:opener|open_url', null);
        usage.shell.answer('list_installed_browsers', []);
        usage.shell.answer('upsert_website_recent', null);
        await expect(runVoiceIntent({ type: 'open_website', target: 'b 站' }, 'u1')).resolves.toEqual({ ok: true, toast: '[已执行] 打开 b 站' });
        const calls = usage.shell.calls.filter((c) => c.cmd !== 'list_installed_browsers');
        expect(calls).toEqual([
            { cmd: 'plugin:opener|open_url', args: { url: 'https://www.bilibili.com/' } },
            { cmd: 'log_user_action', args: expect.objectContaining({ action: 'open_website', target: 'bilibili.com' }) },
            {
                cmd: 'upsert_website_recent',
                args: { uid: 'u1', website: { websiteId: null, url: 'https://www.bilibili.com/', name: 'b 站', icon: '', category: null, occupations: [] } },
            },
        ]);
    });

    it.each([
        ['the first hit', { items: [{ id: 'w1', name: '站点', url: 'https://site.example/', icon: 'i', category: 'c' }, { id: 'w2', url: 'https://two.example/' }] }, { ok: true, toast: '[已执行] 打开 站点' }],
        ['no hit', { items: [] }, { ok: false, toast: '[未找到] 试试手动搜索' }],
        ['a hit without address', { items: [{ id: 'w1', name: 'x', url: ' ' }] }, { ok: false, toast: '[未找到] 试试手动搜索' }],
        ['a failed search', 'reject', { ok: false, toast: '[未找到] 试试手动搜索' }],
    ])('searches an unknown site name and opens %s', async (_, answer, result) => {
        const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
        usage.shell.answer('plugin:opener|open_url', null);
        usage.shell.answer('list_installed_browsers', []);
        usage.shell.answer('upsert_website_recent', null);
        if (answer === 'reject') usage.shell.reject('search_websites', 'down');
        else usage.shell.answer('search_websites', answer);
        await expect(runVoiceIntent({ type: 'open_website', target: '某站' }, 'u1')).resolves.toEqual(result);
        expect(usage.shell.calls[0]).toEqual({ cmd: 'search_websites', args: { query: '某站', uid: 'u1' } });
        const opened = usage.shell.calls.filter((c) => c.cmd === 'plugin:opener|open_url');
        expect(opened).toHaveLength(result.ok ? 1 : 0);
        expect(error).toHaveBeenCalledTimes(answer === 'reject' ? 1 : 0);
        if (answer === 'reject') expect(error.mock.calls[0]?.[0]).toBe('[voice] open_website failed');
    });

    it('answers a plain text with nothing to do', async () => {
        await expect(runVoiceIntent({ type: 'none', text: '你好' }, null)).resolves.toEqual({ ok: true });
        expect(toastAnd()).toBeNull();
    });
});
