import { describe, expect, it } from 'vitest';
import {
    cleanProjectText,
    headlineOf,
    isUsableText,
    mastheadDate,
    paragraphsOf,
    readAloudText,
    readerParagraphs,
    readStoredEdition,
    teaserOf,
} from './articleText';
import { briefingOf, composeNewspaper, mergeNewsLists, sectionOf } from './compose';
import { daysBetween, isEditionStale, shanghaiToday } from './days';
import type { NewsItemLike, NewspaperArticle } from './edition';
import { offlineNewspaper } from './offlineEdition';

const long = (n: number, ch = '字') => ch.repeat(n);
const item = (id: string, more: NewsItemLike = {}): NewsItemLike => ({
    id,
    title: `标题${id}`,
    url: `https://news.example/${id}`,
    sourceName: '量子位',
    ...more,
});

describe('composeNewspaper', () => {
    it('takes the world item as headline and the rest as features or briefs', () => {
        const edition = composeNewspaper(
            {
                world: [item('A', { summary: long(50) })],
                items: [item('B', { summary: long(60) }), item('C', { summary: long(10) })],
            },
            '2026-12-14',
        );
        expect(edition.articles.map((a) => [a.id, a.tier])).toEqual([
            ['live-A', 'headline'],
            ['live-B', 'feature'],
            ['live-C', 'brief'],
        ]);
        expect(edition).toMatchObject({
            editionDate: '2026-12-14',
            status: 'live-feed',
            composerVersion: 'news-to-newspaper-v1',
            philosophyPlaceholder: '本周精品，稍后见',
        });
    });

    it('promotes the first article when nothing marks a headline, and caps features at 3', () => {
        const tech = ['1', '2', '3', '4'].map((id) => item(id, { summary: long(60) }));
        const edition = composeNewspaper({ items: [...tech, item('5', { summary: long(39) })] });
        expect(edition.articles.map((a) => a.tier)).toEqual([
            'headline',
            'feature',
            'feature',
            'brief',
            'brief',
        ]);
    });

    it('keeps the first copy of an id, drops blank ids, and fills defaults', () => {
        const edition = composeNewspaper({
            related: [item(' X ', { title: ' ', titleZh: '', sourceName: ' ', summaryZh: '中文', summary: 'en', isHeadline: true })],
            items: [item('X', { title: '后来的' }), item('  ')],
        });
        expect(edition.articles).toHaveLength(1);
        const [only] = edition.articles;
        expect(only).toMatchObject({ id: 'live-X', newsItemId: 'X', title: '无标题', source: '未知来源', summary: '中文', ttsUrl: null, ttsTextHash: null });
        expect(mergeNewsLists({ related: null, world: undefined, items: [item('a'), item('a')] })).toHaveLength(1);
    });

    it('leaves summary out when empty and puts product news in the project column', () => {
        const edition = composeNewspaper({
            items: [item('p', { sourceName: '', category: 'product', summary: '' }), item('q', { sourceName: 'Aeon' })],
        });
        expect(edition.indieProjects).toEqual([
            { id: 'indie-p', title: '标题p', description: '标题p', source: '未知来源', url: 'https://news.example/p', newsItemId: 'p' },
        ]);
        expect(edition.articles[0]).not.toHaveProperty('summary');
        expect(edition.philosophyPlaceholder).toBeNull();
    });
});

describe('sectionOf', () => {
    it.each([
        [{ sourceName: 'TechCrunch Startups' }, 'venture'],
        [{ sourceName: 'TechCrunch Startups Weekly' }, 'tech'],
        [{ sourceName: '每日 Bloomberg Markets 快讯' }, 'macro'],
        [{ sourceName: '', category: 'AI' }, 'tech'],
        [{ sourceName: '', category: ' Finance ' }, 'macro'],
        [{ sourceName: '', category: 'product' }, 'indie'],
        [{ sourceName: '', category: 'sports', title: '独立开发者完成融资' }, 'indie'],
        [{ sourceName: '', title: '量子计算与利率' }, 'science'],
        [{ sourceName: '', title: 'Startup raises Series B' }, 'venture'],
        [{ sourceName: '', title: 'series g news' }, 'tech'],
        [{ sourceName: '', title: '一场关于斯多葛的讨论' }, 'philosophy'],
        [{ sourceName: '', title: '', summaryZh: '美联储表态' }, 'macro'],
        [{ sourceName: '' }, 'tech'],
    ] as [NewsItemLike, string][])('%o → %s', (fields, section) => {
        expect(sectionOf({ id: '1', title: '', ...fields })).toBe(section);
    });
});

describe('briefingOf', () => {
    it.each([
        [undefined, null],
        [{ what: ' ', why: '', soWhatNext: null }, null],
        [{ facts: ' 事实 ' }, { what: '事实', why: '', soWhatNext: '', promptVersion: undefined }],
        [
            { what: 'w', facts: 'f', background: 'b', details: 'd', promptVersion: 'v2' },
            { what: 'w', why: 'b', soWhatNext: 'd', promptVersion: 'v2' },
        ],
    ])('%o', (aiExplanation, expected) => {
        expect(briefingOf({ id: '1', aiExplanation })).toEqual(expected);
    });
});

describe('Shanghai days', () => {
    it('turns over at Shanghai midnight, not UTC midnight', () => {
        expect(shanghaiToday(new Date('2026-12-14T15:59:59Z'))).toBe('2026-12-14');
        expect(shanghaiToday(new Date('2026-12-14T16:00:00Z'))).toBe('2026-12-15');
    });

    it.each([
        ['2026-12-14', '2026-12-15', 1],
        ['2026-02-28', '2026-03-01', 1],
        [' 2026-12-15 ', '2026-12-14', -1],
        ['2026-1-5', '2026-12-14', null],
        ['', '2026-12-14', null],
    ])('daysBetween(%s, %s) = %s', (a, b, days) => {
        expect(daysBetween(a, b)).toBe(days);
    });

    it.each([
        ['2026-12-15', false],
        ['2026-12-14', false],
        ['2026-12-16', false],
        ['2026-12-13', true],
        ['2026-12-5', true],
        ['', true],
    ])('edition of %s is stale: %s', (day, stale) => {
        // 00:30 in Shanghai on the 15th, still the 14th in UTC.
        expect(isEditionStale(day, 1, new Date('2026-12-14T16:30:00Z'))).toBe(stale);
    });
});

describe('article texts', () => {
    it.each([
        [{ summary: ' 摘要 ', body: '正文' }, '摘要'],
        [{ body: ' a \n\n b ' }, 'a b'],
        [{ body: long(161) }, `${long(160)}…`],
        [{ body: long(160) }, long(160)],
        [{}, ''],
    ])('teaser of %o', (article, teaser) => {
        expect(teaserOf(article)).toBe(teaser);
    });

    it('cleans project texts of addresses, code fences and line breaks', () => {
        expect(cleanProjectText('看 https://x.y/z?q=1 这里\n\t```\ncode\n``` 完', 80)).toBe('看 这里 完');
        expect(cleanProjectText(long(90), 80)).toBe(long(80));
    });

    it.each([
        ['', false],
        [`${'a'.repeat(40)} 中文`, false],
        [`${long(200)}。`, true],
        [`${long(199)}`, false],
        [`${long(199)}。`, true],
        [`${long(200)}`, true],
        [`${long(480)}`, false],
        [`${long(521)}`, true],
        [`${long(300)}扫码关注。`, false],
        ['摘  要。', false],
    ])('usable %#', (text, usable) => {
        expect(isUsableText(text, '摘 要。')).toBe(usable);
    });

    it('splits a repeated lead, and drops the copy when the whole first piece repeats', () => {
        const unique = (n: number) => Array.from({ length: n }, (_, i) => String.fromCharCode(0x4e00 + i)).join('');
        const first = unique(33);
        const hundred = `${first}${'中'.repeat(20)}${first}${'尾'.repeat(14)}`;
        expect(hundred).toHaveLength(100);
        expect(paragraphsOf(hundred)).toEqual([`${first}${'中'.repeat(20)}`, `${first}${'尾'.repeat(14)}`]);
        const lead = unique(70);
        expect(paragraphsOf(`${lead}${lead}${'尾'.repeat(10)}`)).toEqual([lead, '尾'.repeat(10)]);
        const spaced = `${lead.slice(0, 55)} ${lead.slice(55)}`;
        expect(paragraphsOf(`${lead}${spaced}尾巴`)).toEqual([lead, '尾巴']);
        // Found again too soon after the lead: one paragraph.
        expect(paragraphsOf(`${unique(40)}${unique(40)}${'尾'.repeat(20)}`)).toHaveLength(1);
    });

    it('keeps paragraphs once when they differ only in white space or share a long opening', () => {
        const opening = '这是一个足够长的段落开头，用来判断重复的部分是否相同。';
        expect(
            paragraphsOf(`甲 乙\n\n甲乙\n\n\n${opening}一\n\n${opening}\n\n\n\n 丙 `),
        ).toEqual(['甲 乙', `${opening}一`, '丙']);
    });

    it('falls back from an unusable full text to the body, then to nothing', () => {
        const body = `${long(210)}。`;
        expect(readerParagraphs('太短', { body, summary: 's' })).toEqual([body]);
        expect(readerParagraphs(null, { summary: 's' })).toEqual([]);
    });

    it('writes the masthead date without leading zeros', () => {
        expect(mastheadDate('2026-03-08')).toBe('2026年3月8日');
        expect(mastheadDate('不是日期')).toBe('不是日期');
    });

    it('prefers a tech headline, then venture, then any', () => {
        const a = (id: string, section: NewspaperArticle['section'], tier: NewspaperArticle['tier']) =>
            ({ id, section, tier }) as NewspaperArticle;
        expect(headlineOf([a('1', 'macro', 'headline'), a('2', 'venture', 'headline'), a('3', 'tech', 'headline')])?.id).toBe('3');
        expect(headlineOf([a('1', 'macro', 'headline'), a('2', 'venture', 'headline')])?.id).toBe('2');
        expect(headlineOf([a('1', 'macro', 'headline')])?.id).toBe('1');
        expect(headlineOf([a('1', 'tech', 'feature')])).toBeNull();
    });

    it('reads aloud only the parts that exist', () => {
        expect(readAloudText({ what: 'A', why: '', soWhatNext: 'C' })).toBe('发生了什么。A\n可能怎样。C');
    });
});

describe('stored editions', () => {
    it('reads missing lists as empty and skips malformed entries', () => {
        const edition = readStoredEdition({
            editionDate: '2026-12-14',
            articles: [null, 'x', { id: 'a', section: 'sports', tier: 'brief' }, { id: 'b', section: 'tech', tier: 'brief', title: 'B', explanation: { facts: 'f' } }],
        });
        expect(edition.articles.map((a) => a.id)).toEqual(['b']);
        expect(edition.articles[0]?.explanation?.what).toBe('f');
        expect(edition.indieProjects).toEqual([]);
        expect(() => readStoredEdition(null)).toThrow('报纸暂时打不开');
    });
});

describe('offline edition', () => {
    it('has the mix of a full paper', () => {
        const count = (section: string, tier: string) =>
            offlineNewspaper.articles.filter((a) => a.section === section && a.tier === tier).length;
        expect(offlineNewspaper.articles).toHaveLength(22);
        expect(offlineNewspaper.indieProjects).toHaveLength(4);
        expect(count('macro', 'headline')).toBe(1);
        for (const section of ['tech', 'venture', 'science', 'philosophy']) expect(count(section, 'feature')).toBe(2);
        expect([count('tech', 'brief'), count('venture', 'brief'), count('science', 'brief'), count('macro', 'brief')]).toEqual([4, 3, 2, 4]);
        expect(new Set(offlineNewspaper.articles.map((a) => a.id)).size).toBe(22);
    });
});
