import { describe, expect, it } from 'vitest';
import {
    base64Decode,
    base64Encode,
    base64UrlDecode,
    decodeJwt,
    epochSecondsToLocal,
    formatJson,
    jsonErrorText,
    looksLikeBase64,
    looksLikeJwt,
    looksLikeTimestampOrDate,
    looksLikeUrlOrEncoded,
    minifyJson,
    parseDateInput,
    parseJsonInput,
    parseTimestamp,
    urlDecode,
    urlEncode,
} from '.';

const b64url = (value: unknown) =>
    base64Encode(JSON.stringify(value)).replace(/=+$/, '').replace(/\+/g, '-').replace(/\//g, '_');
const jwt = (header: unknown, payload: unknown) => `${b64url(header)}.${b64url(payload)}.sig`;

describe('JSON validators', () => {
    it('formats, minifies and allows blanks around the JSON', () => {
        expect(formatJson('  {"a":[1,2]}\n', 4)).toEqual({
            ok: true,
            output: '{\n    "a": [\n        1,\n        2\n    ]\n}',
        });
        expect(formatJson('{"a":1}', 2)).toEqual({ ok: true, output: '{\n  "a": 1\n}' });
        expect(minifyJson('{ "a" : [ 1 , "x y" ] }')).toEqual({ ok: true, output: '{"a":[1,"x y"]}' });
        expect(parseJsonInput('null')).toEqual({ ok: true, value: null });
    });

    it.each([
        ['{"id":12345678901234567890}', '{"id":12345678901234567890}', '{\n  "id": 12345678901234567890\n}'],
        ['[1.50, 1e2, -0, 0.1E-7, 2E+3]', '[1.50,1e2,-0,0.1E-7,2E+3]', '[\n  1.50,\n  1e2,\n  -0,\n  0.1E-7,\n  2E+3\n]'],
        ['{"a":{"b":[9007199254740993]}}', '{"a":{"b":[9007199254740993]}}', '{\n  "a": {\n    "b": [\n      9007199254740993\n    ]\n  }\n}'],
        ['  -1.0  ', '-1.0', '-1.0'],
    ])('keeps every number of %j as written', (text, minified, formatted) => {
        expect(minifyJson(text)).toEqual({ ok: true, output: minified });
        expect(formatJson(text, 2)).toEqual({ ok: true, output: formatted });
    });

    it.each([
        '{"b":1,"2":2,"a":{"x":[],"y":{}},"b":[true,false,null],"__proto__":"p"}',
        '["\\u4e2d\\/\\"", "\\ud800", {"": ""}, [[]], [{}]]',
        '{ "k" : [ "a" , { "z" : "t\\tab" } ] }',
        '"text"',
    ])('writes everything but numbers as the standard serialiser does: %s', (text) => {
        const value = JSON.parse(text) as unknown;
        expect(minifyJson(text)).toEqual({ ok: true, output: JSON.stringify(value) });
        expect(formatJson(text, 2)).toEqual({ ok: true, output: JSON.stringify(value, null, 2) });
        expect(formatJson(text, 4)).toEqual({ ok: true, output: JSON.stringify(value, null, 4) });
    });

    it.each([
        ['', '请先输入 JSON'],
        ['  \n ', '请先输入 JSON'],
        ['{a:1}', 'JSON 格式不正确，问题在第 2 个字符附近'],
        ['[1 2]', 'JSON 格式不正确，问题在第 4 个字符附近'],
        ['{"a":', 'JSON 格式不正确'],
    ])('refuses %j with %j', (text, error) => {
        expect(parseJsonInput(text)).toEqual({ ok: false, error });
        expect(formatJson(text, 2)).toEqual({ ok: false, error });
        expect(minifyJson(text)).toEqual({ ok: false, error });
    });

    it.each([
        [new SyntaxError('Unexpected token } in JSON at position 12'), 'JSON 格式不正确，问题在第 13 个字符附近'],
        [new SyntaxError('JSON Parse error: Unexpected identifier "a"'), 'JSON 格式不正确'],
        [new Error('at position 3'), 'JSON 格式不正确'],
        ['at position 3', 'JSON 格式不正确'],
        [null, 'JSON 格式不正确'],
    ])('jsonErrorText(%s)', (error, text) => {
        expect(jsonErrorText(error)).toBe(text);
    });
});

describe('Base64', () => {
    it('round-trips UTF-8 text', () => {
        expect(base64Encode('中')).toBe('5Lit');
        expect(base64Encode('')).toBe('');
        expect(base64Encode('a b\n')).toBe('YSBiCg==');
        expect(base64Decode('5Lit')).toEqual({ ok: true, output: '中' });
        expect(base64Decode(' YSBi\nCg ')).toEqual({ ok: true, output: 'a b\n' });
        expect(base64Decode('YSBiCg')).toEqual({ ok: true, output: 'a b\n' });
        const long = '汉字'.repeat(40_000);
        expect(base64Decode(base64Encode(long))).toEqual({ ok: true, output: long });
    });

    it('replaces invalid UTF-8 and lone surrogates with U+FFFD', () => {
        expect(base64Decode('/w==')).toEqual({ ok: true, output: '\uFFFD' });
        expect(base64Encode('\uD800')).toBe(base64Encode('\uFFFD'));
    });

    it.each([
        ['', '请先输入 Base64'],
        ['   ', '请先输入 Base64'],
        ['%%%', '不是合法的 Base64'],
        ['abcde', '不是合法的 Base64'],
        ['ab=c', '不是合法的 Base64'],
        ['YQ===', '不是合法的 Base64'],
    ])('base64Decode(%j) fails with %j', (text, error) => {
        expect(base64Decode(text)).toEqual({ ok: false, error });
    });

    it.each([
        ['abcd', true],
        [' abcd\n', true],
        ['YSBiCg==', true],
        ['abc', false],
        ['', false],
        ['ab=c', false],
        ['a===', false],
        ['ab-_', false],
        ['5Lit 5Lit', false],
    ])('looksLikeBase64(%j) is %s', (text, expected) => {
        expect(looksLikeBase64(text)).toBe(expected);
    });

    it('decodes Base64url with or without padding', () => {
        expect(base64UrlDecode(b64url({ a: '>?' }))).toEqual({ ok: true, output: '{"a":">?"}' });
        expect(base64UrlDecode('5Lit')).toEqual({ ok: true, output: '中' });
        expect(base64UrlDecode('a').ok).toBe(false);
    });
});

describe('JWT', () => {
    const token = jwt({ alg: 'HS256', typ: 'JWT' }, { sub: '1', exp: 1726890000 });

    it('decodes header and payload, trimmed, without checking the signature', () => {
        expect(decodeJwt(`  ${token}\n`)).toEqual({
            ok: true,
            header: { alg: 'HS256', typ: 'JWT' },
            payload: { sub: '1', exp: 1726890000 },
        });
    });

    it.each([
        ['', '请先输入 JWT'],
        ['a.b', '不是合法的 JWT'],
        ['a..c', '不是合法的 JWT'],
        ['a.b.c.d', '不是合法的 JWT'],
        [jwt({ alg: 'x' }, [1, 2]), 'JWT 内容不是对象'],
        [jwt(null, { a: 1 }), 'JWT 内容不是对象'],
        [jwt({ alg: 'x' }, 'text'), 'JWT 内容不是对象'],
        [`${b64url({ a: 1 })}.bm90IGpzb24.sig`, 'JWT 解码失败'],
        ['%%%%.e30.sig', 'JWT 解码失败'],
    ])('decodeJwt(%j) fails with %j', (text, error) => {
        expect(decodeJwt(text)).toEqual({ ok: false, error });
    });

    it.each([
        [token, true],
        [` ${token} `, true],
        ['a.b.c', true],
        ['a.b', false],
        ['a..c', false],
        ['a.b.c+', false],
        ['a.b.c.d', false],
    ])('looksLikeJwt(%j) is %s', (text, expected) => {
        expect(looksLikeJwt(text)).toBe(expected);
    });
});

describe('timestamps and dates', () => {
    it('reads 10 digits as seconds and 13 as milliseconds', () => {
        const seconds = parseTimestamp('1726890000');
        expect(seconds).toMatchObject({
            ok: true,
            millis: 1726890000000,
            seconds: 1726890000,
            utc: '2024-09-21T03:40:00.000Z',
            local: new Date(1726890000000).toLocaleString(),
        });
        expect(parseTimestamp(1726890000123)).toMatchObject({ ok: true, seconds: 1726890000, millis: 1726890000123 });
        expect(parseTimestamp(' -1000000000 ')).toMatchObject({ ok: true, utc: '1938-04-24T22:13:20.000Z' });
    });

    it.each([
        ['', '请先输入时间戳'],
        ['  ', '请先输入时间戳'],
        ['12a', '时间戳必须是数字'],
        ['1.5', '时间戳必须是数字'],
        ['+1726890000', '时间戳必须是数字'],
        ['172689000', '请输入 10 位秒级或 13 位毫秒级时间戳'],
        ['17268900001', '请输入 10 位秒级或 13 位毫秒级时间戳'],
    ])('parseTimestamp(%j) fails with %j', (text, error) => {
        expect(parseTimestamp(text)).toEqual({ ok: false, error });
    });

    it('reads ISO dates as midnight UTC and date-times without offset as local time', () => {
        expect(parseDateInput('2026-09-21')).toMatchObject({ ok: true, utc: '2026-09-21T00:00:00.000Z' });
        expect(parseDateInput(' 2026-09-21T10:00:00Z ')).toMatchObject({ ok: true, seconds: 1789984800 });
        expect(parseDateInput('2026-09-21T10:00:00')).toMatchObject({
            ok: true,
            millis: new Date(2026, 8, 21, 10).getTime(),
        });
        expect(parseDateInput('')).toEqual({ ok: false, error: '请先输入日期' });
        expect(parseDateInput('明天')).toEqual({ ok: false, error: '日期格式不正确' });
    });

    it.each([
        ['1726890000', true],
        ['1726890000000', true],
        ['2026-09-21T10:00:00Z', true],
        [' 2026-09-21 ', true],
        ['2026/09/21', false],
        ['2026-13-45', false],
        ['172689000', false],
        ['', false],
    ])('looksLikeTimestampOrDate(%j) is %s', (text, expected) => {
        expect(looksLikeTimestampOrDate(text)).toBe(expected);
    });

    it('writes epoch seconds as local time, only for finite numbers', () => {
        expect(epochSecondsToLocal(0)).toBe(new Date(0).toLocaleString());
        expect(epochSecondsToLocal('0')).toBeUndefined();
        expect(epochSecondsToLocal(Number.NaN)).toBeUndefined();
        expect(epochSecondsToLocal(1e20)).toBeUndefined();
    });
});

describe('URL encoding', () => {
    it('encodes a blank and an ampersand by mode', () => {
        expect(urlEncode('a b&c', 'component')).toBe('a%20b%26c');
        expect(urlEncode('a b&c', 'full')).toBe('a%20b&c');
        expect(urlEncode(' 中/?#', 'component')).toBe('%20%E4%B8%AD%2F%3F%23');
        expect(urlEncode("-_.!~*'()", 'component')).toBe("-_.!~*'()");
    });

    it('encodes a lone surrogate as U+FFFD instead of throwing', () => {
        expect(urlEncode('a\uD800b', 'component')).toBe('a%EF%BF%BDb');
        expect(urlEncode('\uDC00', 'full')).toBe('%EF%BF%BD');
        expect(urlEncode('😀', 'component')).toBe('%F0%9F%98%80');
    });

    it('decodes trimmed text, keeping "+"', () => {
        expect(urlDecode(' a%20b+c%E4%B8%AD ')).toEqual({ ok: true, output: 'a b+c中' });
        expect(urlDecode(' ')).toEqual({ ok: false, error: '请先输入内容' });
        expect(urlDecode('%E4%B8')).toEqual({ ok: false, error: '不是合法的 URL 编码' });
        expect(urlDecode('100%')).toEqual({ ok: false, error: '不是合法的 URL 编码' });
    });

    it.each([
        ['https://example.com', true],
        ['  HTTP://x ', true],
        ['a%2Fb', true],
        ['100%', false],
        ['%zz', false],
        ['ftp://x', false],
        ['', false],
    ])('looksLikeUrlOrEncoded(%j) is %s', (text, expected) => {
        expect(looksLikeUrlOrEncoded(text)).toBe(expected);
    });
});
