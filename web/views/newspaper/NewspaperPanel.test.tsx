import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { heldAnswer } from '../../test/async';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { shanghaiToday } from './days';
import type { NewspaperArticle, NewspaperEdition } from './edition';
import NewspaperPanel from './NewspaperPanel';
import { forgetKeptEdition, preloadEdition } from './useEdition';

let shell: FakeShell;

function dayOffset(days: number): string {
    const [y, m, d] = shanghaiToday().split('-').map(Number);
    return new Date(Date.UTC(y!, m! - 1, d! + days)).toISOString().slice(0, 10);
}

const article = (id: string, more: Partial<NewspaperArticle> = {}): NewspaperArticle => ({
    id,
    newsItemId: `n-${id}`,
    section: 'tech',
    tier: 'feature',
    title: `文章${id}`,
    summary: `摘要${id}`,
    source: '来源',
    url: 'https://news.example/',
    explanation: null,
    ttsUrl: null,
    ttsTextHash: null,
    ...more,
});

const stored = (editionDate: string, articles = [article('s1')]): NewspaperEdition => ({
    editionDate,
    status: 'published',
    philosophyPlaceholder: null,
    composerVersion: 'cloud',
    articles,
    indieProjects: [],
});

const newsItem = (id: string) => ({ id, title: `实时${id}`, url: 'https://x.example/', sourceName: '量子位' });

beforeEach(() => {
    forgetKeptEdition();
    shell = installFakeShell();
    shell.answer('stop_speaking', null);
});

afterEach(() => {
    shell.uninstall();
    vi.useRealTimers();
});

const subtitle = (text: string) => screen.findByText(text);

describe('loading the edition', () => {
    it.each([
        [0, true, '今天 · 给创业者看的一张报纸 · 今日延迟'],
        [-1, false, '今天 · 给创业者看的一张报纸'],
    ])('shows a stored edition %i days old unchanged', async (age, delayed, line) => {
        shell.answer('get_newspaper_edition', { ok: true, edition: stored(dayOffset(age)), delayed });
        render(<NewspaperPanel />);
        expect(await subtitle(line)).toBeTruthy();
        expect(screen.getByText('Zemlo 日报 · 全员同一期')).toBeTruthy();
        expect(shell.commands()).toEqual(['get_newspaper_edition']);
        expect(shell.calls[0]?.args).toEqual({ editionDate: null });
    });

    it('composes a live edition when the stored one is two days old', async () => {
        shell.answer('get_newspaper_edition', { ok: true, edition: stored(dayOffset(-2)), delayed: false });
        shell.answer('get_news', { items: [newsItem('a')] });
        render(<NewspaperPanel />);
        expect(await subtitle('最新资讯 · 实时汇编')).toBeTruthy();
        expect(screen.getByRole('button', { name: '阅读：实时a' })).toBeTruthy();
        expect(shell.calls[1]?.args).toEqual({ editionDate: shanghaiToday(), edition: 'morning', limit: 80, skipRelated: true });
    });

    it('retries an empty dated list without date, then keeps a stale edition as late', async () => {
        shell.answer('get_newspaper_edition', { ok: true, edition: stored(dayOffset(-3)), delayed: false });
        shell.answer('get_news', { items: [] });
        render(<NewspaperPanel />);
        expect(await subtitle('今天 · 给创业者看的一张报纸 · 今日延迟')).toBeTruthy();
        expect(shell.calls.map((c) => c.args)).toEqual([
            { editionDate: null },
            { editionDate: shanghaiToday(), edition: 'morning', limit: 80, skipRelated: true },
            { limit: 80, skipRelated: true },
        ]);
    });

    it('shows the undated list under today', async () => {
        shell.reject('get_newspaper_edition', '云函数请求失败: timeout');
        shell.handle('get_news', (args) => (args.editionDate ? {} : { world: [newsItem('w')] }));
        render(<NewspaperPanel />);
        expect(await subtitle('最新资讯 · 实时汇编')).toBeTruthy();
        expect(screen.getByText(/年.*月.*日/).textContent).toBe(
            `${Number(shanghaiToday().slice(0, 4))}年${Number(shanghaiToday().slice(5, 7))}月${Number(shanghaiToday().slice(8))}日`,
        );
    });

    it.each([
        ['a failed request', (s: FakeShell) => s.reject('get_newspaper_edition', '[NET] 细节')],
        ['an answer without edition', (s: FakeShell) => s.answer('get_newspaper_edition', { ok: true, edition: null, delayed: false })],
    ])('falls back to the offline edition after %s when the news list fails too', async (_, arrange) => {
        arrange(shell);
        shell.reject('get_news', 'down');
        render(<NewspaperPanel />);
        expect(await screen.findByText('离线快照 · 2026-03-18 · 报纸暂时打不开')).toBeTruthy();
        expect(screen.getByText('离线快照 · 2026-03-18')).toBeTruthy();
    });

    it('shows the offline edition outside the shell without calling anything', async () => {
        shell.uninstall();
        render(<NewspaperPanel />);
        // Subtitle and footer.
        expect(await screen.findAllByText('离线快照 · 2026-03-18')).toHaveLength(2);
        expect(shell.calls).toEqual([]);
    });

    it('keeps the shown edition when a reload fails entirely', async () => {
        shell.answer('get_newspaper_edition', { ok: true, edition: stored(dayOffset(0)), delayed: false });
        render(<NewspaperPanel />);
        await screen.findByRole('button', { name: '阅读：文章s1' });
        shell.reject('get_newspaper_edition', 'down');
        shell.reject('get_news', 'down');
        fireEvent.click(screen.getByRole('button', { name: '刷新报纸' }));
        await waitFor(() => expect(shell.commands().filter((c) => c === 'get_news')).toHaveLength(1));
        await waitFor(() => expect(screen.getByRole('button', { name: '刷新报纸' }).textContent).toBe('刷新'));
        expect(screen.getByRole('button', { name: '阅读：文章s1' })).toBeTruthy();
        expect(screen.queryByText(/离线快照/)).toBeNull();
    });

    it('lets only the latest of two overlapping focus reloads change the paper', async () => {
        shell.answer('get_newspaper_edition', { ok: true, edition: stored(dayOffset(0)), delayed: false });
        render(<NewspaperPanel />);
        await screen.findByRole('button', { name: '阅读：文章s1' });
        const first = heldAnswer<unknown>();
        const second = heldAnswer<unknown>();
        const held = [first, second];
        shell.handle('get_newspaper_edition', () => held.shift()!.promise);
        act(() => {
            window.dispatchEvent(new Event('focus'));
            window.dispatchEvent(new Event('focus'));
        });
        expect(screen.getByRole('button', { name: '刷新报纸' }).textContent).toBe('刷新中…');
        await act(async () => second.release({ edition: stored(dayOffset(0), [article('second')]), delayed: false }));
        await act(async () => first.release({ edition: stored(dayOffset(0), [article('first')]), delayed: false }));
        expect(screen.getByRole('button', { name: '阅读：文章second' })).toBeTruthy();
        expect(screen.queryByRole('button', { name: '阅读：文章first' })).toBeNull();
    });
});

describe('an edition kept for the next opening', () => {
    const reading = (id: string) => screen.queryByRole('button', { name: `阅读：文章${id}` });

    it('opens at once on the preloaded edition, then loads again behind it', async () => {
        shell.answer('get_newspaper_edition', { ok: true, edition: stored(dayOffset(0), [article('ahead')]), delayed: false });
        await preloadEdition();
        expect(shell.commands()).toEqual(['get_newspaper_edition']);
        shell.answer('get_newspaper_edition', { ok: true, edition: stored(dayOffset(0), [article('later')]), delayed: false });
        render(<NewspaperPanel />);
        expect(reading('ahead')).not.toBeNull();
        expect(await screen.findByRole('button', { name: '阅读：文章later' })).toBeTruthy();
        expect(shell.commands()).toEqual(['get_newspaper_edition', 'get_newspaper_edition']);
    });

    it('opens on what the last opening showed and keeps it when every source fails', async () => {
        shell.answer('get_newspaper_edition', { ok: true, edition: stored(dayOffset(0)), delayed: false });
        const first = render(<NewspaperPanel />);
        await screen.findByRole('button', { name: '阅读：文章s1' });
        first.unmount();
        shell.reject('get_newspaper_edition', 'down');
        shell.reject('get_news', 'down');
        render(<NewspaperPanel />);
        expect(reading('s1')).not.toBeNull();
        await waitFor(() => expect(screen.getByRole('button', { name: '刷新报纸' }).textContent).toBe('刷新'));
        expect(shell.commands().filter((c) => c === 'get_news')).toHaveLength(1);
        expect(reading('s1')).not.toBeNull();
        expect(screen.queryByText(/离线快照/)).toBeNull();
    });

    it.each([
        [
            'a stale edition loaded ahead',
            async () => {
                shell.answer('get_newspaper_edition', { ok: true, edition: stored(dayOffset(-3)), delayed: false });
                shell.answer('get_news', { items: [] });
                await preloadEdition();
            },
        ],
        [
            'the offline edition the last opening fell back to',
            async () => {
                // On the offline edition's own day, so only its being offline keeps it out.
                vi.useFakeTimers({ toFake: ['Date'], now: new Date('2026-03-18T04:00:00Z') });
                shell.reject('get_newspaper_edition', 'down');
                shell.reject('get_news', 'down');
                render(<NewspaperPanel />);
                await screen.findByText('离线快照 · 2026-03-18 · 报纸暂时打不开');
                cleanup();
            },
        ],
    ])('never opens on %s', async (_, arrange) => {
        await arrange();
        const held = heldAnswer<unknown>();
        shell.handle('get_newspaper_edition', () => held.promise);
        render(<NewspaperPanel />);
        expect(screen.getByText('正在摊开今日报纸…')).toBeTruthy();
        await act(async () => held.release({ ok: true, edition: stored(dayOffset(0)), delayed: false }));
        expect(reading('s1')).not.toBeNull();
    });
});

describe('the list', () => {
    it('orders sections, picks the headline, cleans projects and links only web addresses', async () => {
        const edition: NewspaperEdition = {
            ...stored(dayOffset(0), [
                article('m', { section: 'macro', tier: 'headline' }),
                article('t', { section: 'tech', tier: 'headline' }),
                article('v', { section: 'venture', tier: 'brief', summary: undefined, body: ` 很长\n\n的正文 ${'字'.repeat(170)}` }),
            ]),
            philosophyPlaceholder: '本周精品，稍后见',
            indieProjects: [
                { id: 'p1', title: '工具 https://x.y/z', description: '', what: '一句话\n介绍 ```x```', source: 'PH', url: 'javascript:alert(1)', newsItemId: null },
                { id: 'p2', title: '', description: 'd', source: '', url: 'HTTPS://ok.example', newsItemId: null },
            ],
        };
        shell.answer('get_newspaper_edition', { ok: true, edition, delayed: false });
        render(<NewspaperPanel />);
        const headline = await screen.findByRole('region', { name: '头条' });
        expect(headline.textContent).toContain('文章t');
        const labels = screen.getAllByRole('heading', { level: 3 }).map((h) => h.textContent);
        expect(labels).toEqual(['产投', '哲科', '财经宏观', '创新项目']);
        expect(screen.getByText('本周精品，稍后见')).toBeTruthy();
        expect(screen.getByText(`很长 的正文 ${'字'.repeat(153)}…`)).toBeTruthy();
        expect(screen.getByText('工具')).toBeTruthy();
        expect(screen.getByText('一句话 介绍')).toBeTruthy();
        expect(screen.getByText('未命名项目')).toBeTruthy();
        expect(screen.getAllByRole('button', { name: '前往源网站' })).toHaveLength(1);
    });
});

describe('the reader', () => {
    async function openArticle(a: NewspaperArticle) {
        shell.answer('get_newspaper_edition', { ok: true, edition: stored(dayOffset(0), [a]), delayed: false });
        render(<NewspaperPanel />);
        fireEvent.click(await screen.findByRole('button', { name: `阅读：${a.title}` }));
    }

    it('falls back from a short detail text to the body, then to the summary', async () => {
        const body = `${'正文'.repeat(110)}。`;
        shell.answer('get_news_detail', { item: { contentZh: '太短的详情', content: 'x' } });
        await openArticle(article('r', { body }));
        expect(await screen.findByText(body)).toBeTruthy();
        expect(shell.calls.at(-1)).toEqual({ cmd: 'get_news_detail', args: { id: 'n-r' } });
        fireEvent.click(screen.getByRole('button', { name: '返回列表' }));
        shell.reject('get_news_detail', 'down');
        fireEvent.click(screen.getByRole('button', { name: '阅读：文章r' }));
        expect(await screen.findByText(body)).toBeTruthy();
    });

    it('shows the summary when there is no usable text and no detail to ask for', async () => {
        shell.answer('get_news_detail', {});
        await openArticle(article('q', { newsItemId: null, tier: 'brief' }));
        expect(screen.getByText('摘要：摘要q')).toBeTruthy();
        expect(shell.commands()).not.toContain('get_news_detail');
        expect(screen.queryByRole('button', { name: 'AI 解读' })).toBeNull();
    });

    it('shows a ready explanation without asking the cloud', async () => {
        shell.answer('get_news_detail', { item: null });
        await openArticle(article('e', { explanation: { what: '事', why: '因', soWhatNext: '果' } }));
        fireEvent.click(await screen.findByRole('button', { name: 'AI 解读' }));
        expect(screen.getByText('前因背景')).toBeTruthy();
        expect(screen.getByText('因')).toBeTruthy();
        expect(shell.commands()).not.toContain('explain_news');
    });

    it.each([
        ['an explanation', { facts: '事实', background: '背景' }, '事实', 1],
        ['a null answer', null, '稍后再看', 2],
        ['a failure', 'reject', '稍后再看', 2],
    ])('fetches %s when the card opens, again only after a failure', async (_, answer, shown, asks) => {
        shell.answer('get_news_detail', {});
        if (answer === 'reject') shell.reject('explain_news', 'down');
        else shell.answer('explain_news', answer);
        await openArticle(article('x'));
        fireEvent.click(await screen.findByRole('button', { name: 'AI 解读' }));
        expect(await screen.findByText(shown)).toBeTruthy();
        expect(shell.calls.find((c) => c.cmd === 'explain_news')?.args).toEqual({ id: 'n-x', uid: null, goals: null, occupations: null });
        fireEvent.click(screen.getByRole('button', { name: '收起解读' }));
        fireEvent.click(screen.getByRole('button', { name: 'AI 解读' }));
        await waitFor(() => expect(screen.queryByText('解读生成中…')).toBeNull());
        expect(shell.commands().filter((c) => c === 'explain_news')).toHaveLength(asks);
    });
});

describe('read-aloud', () => {
    async function openCard(more: Partial<NewspaperArticle> = {}) {
        shell.answer('get_news_detail', {});
        const a = article('a', { explanation: { what: '事', why: '', soWhatNext: '果' }, ...more });
        shell.answer('get_newspaper_edition', { ok: true, edition: stored(dayOffset(0), [a]), delayed: false });
        render(<NewspaperPanel />);
        fireEvent.click(await screen.findByRole('button', { name: '阅读：文章a' }));
        fireEvent.click(await screen.findByRole('button', { name: 'AI 解读' }));
    }

    it('tries the cloud audio, then the cached speech once, then gives up', async () => {
        shell.reject('speak_url', '当前系统暂不支持朗读');
        shell.reject('speak_cached', '当前系统暂不支持朗读');
        await openCard({ ttsUrl: ' https://tts.example/a.mp3 ', ttsTextHash: ' ' });
        fireEvent.click(screen.getByRole('button', { name: '听解读' }));
        expect(await screen.findByText('语音暂时不可用')).toBeTruthy();
        expect(screen.getByRole('button', { name: '听解读' })).toBeTruthy();
        const speech = shell.calls.filter((c) => c.cmd.startsWith('speak'));
        expect(speech).toEqual([
            { cmd: 'speak_url', args: { url: 'https://tts.example/a.mp3', textHash: null } },
            { cmd: 'speak_cached', args: { text: '发生了什么。事\n可能怎样。果' } },
        ]);
    });

    it('stops without a retry or an error when the running speech fails late', async () => {
        const running = heldAnswer<unknown>();
        shell.handle('speak_cached', () => running.promise);
        await openCard();
        fireEvent.click(screen.getByRole('button', { name: '听解读' }));
        fireEvent.click(await screen.findByRole('button', { name: '停止' }));
        expect(shell.commands().at(-1)).toBe('stop_speaking');
        await act(async () => running.release(Promise.reject('朗读已取消')));
        expect(shell.commands().filter((c) => c === 'speak_cached')).toHaveLength(1);
        expect(screen.queryByText('语音暂时不可用')).toBeNull();
        expect(screen.getByRole('button', { name: '听解读' })).toBeTruthy();
    });
});
