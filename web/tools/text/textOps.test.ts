import { describe, expect, it } from 'vitest';
import { caseForms, splitWords } from './caseConvert';
import { DEFAULT_DEDUPE_OPTIONS, dedupeSort } from './dedupeSort';
import { DEFAULT_DUP_LINE_OPTIONS, dupRowsAsText, findDuplicateLines, summaryLine } from './dupLine';
import { densityAsText, keywordDensity, parseKeywords, tokenize } from './keywordDensity';
import { describeMatches, keepFlags, listMatches } from './regexMatch';
import { bigramJaccard, compareSimilarity, levenshtein } from './similarity';
import { cleanSpaces, DEFAULT_SPACE_OPTIONS, SPACE_SAMPLE } from './space';
import { stripBlankLines } from './stripBlank';
import { compareTexts } from './textDiff';
import { countsAsText, countText } from './wordCount';

const values = (rows: { value: number }[]) => rows.map((row) => row.value);

describe('word-count', () => {
    it('counts code points, CJK, words, lines and UTF-8 bytes', () => {
        expect(values(countText('Hello 世界\n\nok'))).toEqual([12, 9, 2, 3, 3, 2, 16]);
        expect(values(countText(''))).toEqual([0, 0, 0, 0, 0, 0, 0]);
        // an emoji is one character and four bytes but no word; a line of blanks is a line
        expect(values(countText('😀\r\n  \rx'))).toEqual([7, 2, 0, 1, 3, 2, 10]);
        // a run of Chinese without blanks is one word; punctuation alone is none
        expect(values(countText('中文分词 —— 2024年'))[3]).toBe(2);
    });

    it('copies seven labelled lines', () => {
        expect(countsAsText(countText('a')).split('\n')).toEqual([
            '字符（含空白）: 1',
            '字符（不含空白）: 1',
            '中日韩字符: 0',
            '词数: 1',
            '行数: 1',
            '非空行: 1',
            'UTF-8 字节: 1',
        ]);
    });
});

describe('dedupe-sort', () => {
    const run = (text: string, options = {}) => dedupeSort(text, { ...DEFAULT_DEDUPE_OPTIONS, ...options });

    it.each([
        ['item10\nitem2\nitem2', {}, 'item2\nitem10'],
        ['Apple\napple\nbanana', { ignoreCase: true }, 'Apple\nbanana'],
        ['Apple\napple', {}, 'apple\nApple'],
        ['b\n a \r\nb', { order: 'none' }, 'b\na'],
        ['b\n a ', { order: 'none', trim: false, dedupe: false }, 'b\n a '],
        ['1\n10\n2', { order: 'desc' }, '10\n2\n1'],
        ['张\n阿\n张', {}, '阿\n张'],
    ])('%j with %j gives %j', (text, options, expected) => {
        expect(run(text, options)).toBe(expected);
    });
});

describe('strip-blank', () => {
    it('keeps lines holding anything but blanks', () => {
        expect(stripBlankLines('a\n\n  \t\r\nb\r\rc\u3000\n')).toBe('a\nb\nc\u3000');
        expect(stripBlankLines('')).toBe('');
    });
});

describe('space', () => {
    const run = (text: string, options = {}) => cleanSpaces(text, { ...DEFAULT_SPACE_OPTIONS, ...options });

    it('keeps one leading blank of an indented line with the defaults', () => {
        expect(run(SPACE_SAMPLE)).toBe('a b\n c');
    });

    it.each([
        ['a\u200Bb\u00A0c\u3000', { removeInvisible: true }, 'abc'],
        ['a\u00A0\u00A0b', {}, 'a b'],
        ['a\tb', { removeTabs: true, collapseSpaces: false }, 'ab'],
        ['a b  c', { removeAllSpaces: true }, 'abc'],
        ['a  \n\n\nb\t ', {}, 'a\nb'],
        ['a  \r\nb', {}, 'a\r\nb'],
        [' a \n\n', { removeBlankLines: false, trimEdges: false }, ' a \n\n'],
        ['x  ', Object.fromEntries(Object.keys(DEFAULT_SPACE_OPTIONS).map((k) => [k, false])), 'x  '],
    ])('%j with %j gives %j', (text, options, expected) => {
        expect(run(text, options)).toBe(expected);
    });
});

describe('case-convert', () => {
    const form = (text: string, label: string) => caseForms(text).find((f) => f.label === label)!.value;

    it('splits words at blanks, "-", "_" and camel-case boundaries', () => {
        expect(splitWords('XMLHttpRequest id2')).toEqual(['XML', 'Http', 'Request', 'id', '2']);
        expect(splitWords('snake_case-and kebab')).toEqual(['snake', 'case', 'and', 'kebab']);
        expect(splitWords('v2Api HTML5Parser')).toEqual(['v', '2', 'Api', 'HTML', '5', 'Parser']);
    });

    it('writes the eight forms', () => {
        expect(caseForms('XMLHttpRequest id2').map((f) => f.value)).toEqual([
            'XMLHTTPREQUEST ID2',
            'xmlhttprequest id2',
            'Xml Http Request Id 2',
            'Xmlhttprequest id2',
            'xmlHttpRequestId2',
            'XmlHttpRequestId2',
            'xml_http_request_id_2',
            'xml-http-request-id-2',
        ]);
        expect(form('  hello WORLD ', '句首大写')).toBe('Hello world');
        expect(form('  你好 hello ', '句首大写')).toBe('你好 Hello');
    });

    it('keeps text without Latin letters for the coded forms, and empty text empty', () => {
        const forms = caseForms(' 你好 世界 ');
        expect(forms.slice(4).map((f) => f.value)).toEqual(Array(4).fill('你好 世界'));
        expect(caseForms('').every((f) => f.value === '')).toBe(true);
    });
});

describe('text-diff', () => {
    it('prefixes each line of each part and keeps a final line break', () => {
        expect(compareTexts('a\nb\nc\n', 'a\nB\nc')).toEqual([
            { kind: 'same', text: '  a\n' },
            { kind: 'removed', text: '- b\n' },
            { kind: 'removed', text: '- c\n' },
            { kind: 'added', text: '+ B\n' },
            { kind: 'added', text: '+ c' },
        ]);
        expect(compareTexts('', '')).toEqual([]);
        expect(compareTexts('x', 'x')).toEqual([{ kind: 'same', text: '  x' }]);
    });
});

describe('regex', () => {
    it('lists every match of a global pattern', () => {
        const result = listMatches('\\d+', 'g', '订单 12 和 3');
        expect(result).toEqual({ ok: true, matches: ['12', '3'] });
        expect(describeMatches(['12', '3'])).toBe('匹配 2 处：12、3');
        expect(describeMatches([])).toBe('匹配 0 处：没有');
        expect(listMatches('a', 'gi', 'AbA')).toEqual({ ok: true, matches: ['A', 'A'] });
        expect(listMatches('x*', 'g', 'ab')).toEqual({ ok: true, matches: ['', '', ''] });
    });

    it('keeps only the known flags and shows the engine’s messages', () => {
        expect(keepFlags('gixz-u')).toBe('giu');
        const notGlobal = listMatches('a', 'i', 'a');
        expect(notGlobal.ok).toBe(false);
        expect(!notGlobal.ok && notGlobal.error).toMatch(/global/i);
        const broken = listMatches('(', 'g', 'a');
        expect(!broken.ok && broken.error).toMatch(/Invalid regular expression/);
    });
});

describe('similarity', () => {
    const plain = { ignoreCase: false, ignoreWhitespace: false };

    it('measures kitten against sitting', () => {
        expect(compareSimilarity('kitten', 'sitting', plain)).toEqual({
            ok: true,
            distance: 3,
            similarity: 57.14,
            jaccard: 2 / 9,
            identical: false,
        });
    });

    it.each([
        ['', 'abc', 3, 0, 0],
        ['a', 'a', 0, 100, 1],
        ['a', 'b', 1, 0, 0],
        ['😀x', '😀y', 1, 50, 0],
    ])('%j vs %j: distance %i, similarity %f, Jaccard %f', (a, b, distance, similarity, jaccard) => {
        expect(compareSimilarity(a, b, plain)).toMatchObject({ distance, similarity, jaccard });
    });

    it('normalises case and whitespace when asked', () => {
        expect(compareSimilarity('Hello World', 'helloworld', { ignoreCase: true, ignoreWhitespace: true })).toMatchObject({
            distance: 0,
            identical: true,
        });
        expect(compareSimilarity(' ', '', { ignoreCase: false, ignoreWhitespace: true })).toMatchObject({
            similarity: 100,
            jaccard: 1,
        });
    });

    it('refuses two empty texts and texts over 10,000 characters', () => {
        expect(compareSimilarity('', '', plain)).toEqual({ ok: false, error: '请输入两段文本' });
        expect(compareSimilarity('a'.repeat(10_001), 'a', plain)).toEqual({
            ok: false,
            error: `单段最长 ${(10_000).toLocaleString()} 字符`,
        });
        expect(compareSimilarity('😀'.repeat(10_000), 'a', plain).ok).toBe(true);
    });

    it('computes the distance with two rows', () => {
        expect(levenshtein([...'flaw'], [...'lawn'])).toBe(2);
        expect(bigramJaccard([], [])).toBe(1);
        expect(bigramJaccard(['a'], ['a'])).toBe(1);
    });
});

describe('keyword-density', () => {
    it('tokenises Chinese runs into overlapping pairs and Latin words lower-cased', () => {
        expect(tokenize('数据分析').map((t) => t.word)).toEqual(['数据', '据分', '分析']);
        expect(tokenize("Don't 爱 x2")).toEqual([
            { word: "don't", position: 0 },
            { word: '爱', position: 6 },
            { word: 'x2', position: 8 },
        ]);
        expect(tokenize('😀数据')).toEqual([{ word: '数据', position: 1 }]);
    });

    it('lists the top words without stop words, ties in locale order', () => {
        const result = keywordDensity('the cat and the dog; cat', '');
        expect(result).toEqual({
            ok: true,
            total: 6,
            rows: [
                { word: 'cat', count: 2, density: '33.33', first: 4 },
                { word: 'dog', count: 1, density: '16.67', first: 16 },
            ],
        });
    });

    it('counts given keywords, as tokens or else in the text, zero included', () => {
        const result = keywordDensity('数据分析与数据仓库 Big Data', '数据, DATA，数据仓库\n无');
        expect(result.ok && result.rows).toEqual([
            { word: '数据', count: 2, density: '20.00', first: 0 },
            { word: 'data', count: 1, density: '10.00', first: 14 },
            { word: '数据仓库', count: 1, density: '10.00', first: 5 },
            { word: '无', count: 0, density: '0.00', first: null },
        ]);
        expect(result.ok && densityAsText(result.rows).split('\n').at(-1)).toBe('无\t0\t0.00%\t首现 -');
    });

    it.each([
        ['Foo,foo', ['foo']],
        [' a ,，b\n\n a', ['a', 'b']],
        ['Data\nDATA，数据,数据', ['data', '数据']],
        ['Ärger, ärger', ['ärger']],
    ])('reads the keywords %j as one row per keyword', (keywords, words) => {
        expect(parseKeywords(keywords)).toEqual(words);
        const result = keywordDensity('foo Foo data 数据 ärger', keywords);
        expect(result.ok && result.rows.map((row) => row.word).sort()).toEqual([...words].sort());
    });

    it.each([
        ['blank', '  ', '请输入正文'],
        ['punctuation', '！？…', '未识别到可统计的词'],
        ['100,001 characters', '字'.repeat(100_001), '正文过长（>100000 字），请分段分析'],
    ])('refuses %s', (_, text, error) => {
        expect(keywordDensity(text, '')).toEqual({ ok: false, error });
    });
});

describe('dup-line', () => {
    const run = (text: string, options = {}) =>
        findDuplicateLines(text, { ...DEFAULT_DUP_LINE_OPTIONS, ...options });

    it('counts repeated lines, most frequent first', () => {
        const report = run('a\nb\na\nc\nb\na');
        expect(report.ok && summaryLine(report)).toBe('总行 6 · 唯一 3 · 重复行种 2');
        expect(report.ok && dupRowsAsText(report.rows)).toBe('a ×3\nb ×2');
    });

    it('lists empty lines as "（空行）" and honours the options', () => {
        const blank = run('x\n\n\ny');
        expect(blank.ok && blank.rows).toEqual([{ text: '（空行）', count: 2 }]);
        const loose = run('A \r\na\nb', { ignoreCase: true, trim: true, onlyDuplicates: false });
        expect(loose.ok && loose.rows).toEqual([
            { text: 'A', count: 2 },
            { text: 'b', count: 1 },
        ]);
        const none = run('a\nb');
        expect(none.ok && dupRowsAsText(none.rows)).toBe('没有重复行');
        expect(run(' \n ')).toEqual({ ok: false, error: '请输入多行文本' });
    });
});
