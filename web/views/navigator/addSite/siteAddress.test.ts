import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PREFILL_LIFETIME_MS, rememberAddSitePrefill, takeAddSitePrefill } from './prefillHolder';
import { displayHost, looksLikeUrl, normalizeSiteUrl, prefillFromText } from './siteAddress';
import { siteItemOf, validateSiteForm, type SiteForm } from './siteForm';

const REFUSED = null;

describe('normalizeSiteUrl', () => {
    it.each([
        ['example.com', 'https://example.com/'],
        ['  example.com  ', 'https://example.com/'],
        ['http://example.com', 'http://example.com/'],
        ['HTTPS://EXAMPLE.COM', 'https://example.com/'],
        ['Example.COM.', 'https://example.com/'],
        ['https://Example.com./Docs?q=1#Top', 'https://example.com/Docs?q=1#Top'],
        ['example.com:8080/a/b', 'https://example.com:8080/a/b'],
        ['https://example.com:443/', 'https://example.com/'],
        ['sub.example.co.uk/path/', 'https://sub.example.co.uk/path/'],
        ['localhost:3000', REFUSED],
        ['http://LOCALHOST', REFUSED],
        ['localhost.example.com', REFUSED],
        ['127.0.0.1', REFUSED],
        ['http://127.0.0.1:8080/x', REFUSED],
        ['0.0.0.0', REFUSED],
        ['[::1]', REFUSED],
        ['http://[::1]:8080/', REFUSED],
        ['192.168.1.1', REFUSED],
        ['https://10.0.0.8/admin', REFUSED],
        ['printer.local', REFUSED],
        ['https://printer.LOCAL./', REFUSED],
        ['ftp://example.com', REFUSED],
        ['mailto:a@example.com', REFUSED],
        ['https://bank.example@evil.example/', REFUSED],
        ['user:pass@example.com', REFUSED],
        ['javascript:alert(1)', REFUSED],
        ['exa mple.com', REFUSED],
        ['example.com/a b', REFUSED],
        ['', REFUSED],
        ['   ', REFUSED],
        ['https://', REFUSED],
    ])('%j → %j', (input, expected) => {
        expect(normalizeSiteUrl(input)).toBe(expected);
    });

    it('makes any value text first', () => {
        expect(normalizeSiteUrl(null)).toBeNull();
        expect(normalizeSiteUrl(undefined)).toBeNull();
        expect(normalizeSiteUrl(42)).toBeNull();
    });
});

describe('looksLikeUrl', () => {
    it.each([
        ['example.com', true],
        ['example.com/path', true],
        ['HTTP://x', true],
        ['git+ssh://host', true],
        ['a.b', true],
        ['figma', false],
        ['.com', false],
        ['example.', false],
        ['exa mple.com', false],
        ['a@b.com', false],
        ['设计 工具', false],
        ['path/with.dot', false],
        ['', false],
        ['  example.com  ', true],
    ])('%j → %s', (input, expected) => {
        expect(looksLikeUrl(input)).toBe(expected);
    });
});

describe('displayHost and prefillFromText', () => {
    it.each([
        ['https://www.Figma.com/files', 'figma.com'],
        ['WWW.example.org', 'example.org'],
        ['example.com:8080/x', 'example.com'],
        ['not a url', 'not a url'],
        ['', ''],
    ])('displayHost(%j) → %j', (input, host) => {
        expect(displayHost(input)).toBe(host);
    });

    it('gives host and normalised address for an address, the phrase as name otherwise', () => {
        expect(prefillFromText(' www.figma.com/files/recent ')).toEqual({
            name: 'figma.com',
            url: 'https://www.figma.com/files/recent',
        });
        expect(prefillFromText('127.0.0.1:8080')).toEqual({
            name: '127.0.0.1',
            url: '127.0.0.1:8080',
        });
        expect(prefillFromText('好用的设计工具')).toEqual({ name: '好用的设计工具', url: '' });
        const long = '😀'.repeat(45);
        expect(prefillFromText(long)).toEqual({ name: '😀'.repeat(40), url: '' });
        expect(prefillFromText('   ')).toEqual({ name: '', url: '' });
    });
});

describe('the pending prefill', () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => {
        takeAddSitePrefill();
        vi.useRealTimers();
    });

    const prefill = { name: 'Figma', url: 'https://figma.com/', initialAction: 'cloud' as const };

    it('is taken once within two minutes', () => {
        rememberAddSitePrefill(prefill);
        vi.advanceTimersByTime(PREFILL_LIFETIME_MS);
        expect(takeAddSitePrefill()).toEqual(prefill);
        expect(takeAddSitePrefill()).toBeNull();
    });

    it('has lapsed after 121 s, and the lapsed one is gone', () => {
        rememberAddSitePrefill(prefill);
        vi.advanceTimersByTime(121_000);
        expect(takeAddSitePrefill()).toBeNull();
        rememberAddSitePrefill({ name: 'a', url: '' });
        rememberAddSitePrefill({ name: 'b', url: '' });
        expect(takeAddSitePrefill()).toEqual({ name: 'b', url: '' });
    });
});

describe('validateSiteForm', () => {
    const form = (patch: Partial<SiteForm> = {}): SiteForm => ({
        name: 'Figma',
        url: 'figma.com',
        description: '',
        category: '',
        ...patch,
    });

    it.each([
        ['a blank name first', 'local', { name: '  ', url: '' }, '请填写站点名称'],
        ['a name of 41 code points', 'local', { name: '字'.repeat(41) }, '名称最多 40 个字'],
        ['40 emoji are 40 characters', 'cloud', { name: '😀'.repeat(40), category: 'g' }, null],
        [
            'the name before the address',
            'local',
            { name: 'x'.repeat(41), url: 'ftp://a' },
            '名称最多 40 个字',
        ],
        [
            'a local address',
            'local',
            { url: 'localhost:8080' },
            '请输入有效的网址（http/https，不能是本机地址）',
        ],
        [
            'an empty address',
            'local',
            { url: '' },
            '请输入有效的网址（http/https，不能是本机地址）',
        ],
        ['a description of 101', 'local', { description: '字'.repeat(101) }, '简介最多 100 个字'],
        ['a description of exactly 100', 'local', { description: ` ${'😀'.repeat(100)} ` }, null],
        ['cloud without a level-3 category', 'cloud', {}, '请选择到三级分类'],
        [
            'the description before the category',
            'cloud',
            { description: 'x'.repeat(101) },
            '简介最多 100 个字',
        ],
        ['local without a category', 'local', {}, null],
    ] as const)('%s', (_name, mode, patch, expected) => {
        expect(validateSiteForm(mode, form(patch))).toBe(expected);
    });

    it('sends trimmed fields in order, the category key only when chosen', () => {
        const local = siteItemOf(
            form({ name: ' Figma ', url: ' figma.com ', description: ' 设计 ' }),
        );
        expect(Object.keys(local)).toEqual(['name', 'url', 'description']);
        expect(local).toEqual({ name: 'Figma', url: 'https://figma.com/', description: '设计' });
        const cloud = siteItemOf(form({ category: 'dev__web__ui' }));
        expect(Object.keys(cloud)).toEqual(['name', 'url', 'category', 'description']);
    });
});
