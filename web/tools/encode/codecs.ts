// Text codecs of the encode tools: Morse, number bases, HTML entities and \u escapes.
import { fail, ok, type ToolResult } from '../kit/types';

// International Morse Code, letters and digits only.
const MORSE: Readonly<Record<string, string>> = {
    A: '.-', B: '-...', C: '-.-.', D: '-..', E: '.', F: '..-.', G: '--.', H: '....', I: '..',
    J: '.---', K: '-.-', L: '.-..', M: '--', N: '-.', O: '---', P: '.--.', Q: '--.-', R: '.-.',
    S: '...', T: '-', U: '..-', V: '...-', W: '.--', X: '-..-', Y: '-.--', Z: '--..',
    0: '-----', 1: '.----', 2: '..---', 3: '...--', 4: '....-', 5: '.....', 6: '-....',
    7: '--...', 8: '---..', 9: '----.',
};
const FROM_MORSE = new Map(Object.entries(MORSE).map(([char, code]) => [code, char]));

/** Upper-cased; a blank becomes "/", characters without a code are dropped. */
export function textToMorse(text: string): string {
    const pieces: string[] = [];
    for (const char of text.toUpperCase()) {
        if (char === ' ') pieces.push('/');
        else if (Object.hasOwn(MORSE, char)) pieces.push(MORSE[char]!);
    }
    return pieces.join(' ');
}

/** Codes split at whitespace; "/" is a blank, an unknown code "?". */
export function morseToText(text: string): string {
    return text
        .trim()
        .split(/\s+/)
        .map((code) => (code === '/' ? ' ' : (FROM_MORSE.get(code) ?? '?')))
        .join('');
}

// 0–9 and the Latin letters of either case; anything else is no digit in any base.
function digitValue(char: string): number {
    const code = char.charCodeAt(0);
    if (code >= 48 && code <= 57) return code - 48;
    if (code >= 65 && code <= 90) return code - 55;
    if (code >= 97 && code <= 122) return code - 87;
    return 36;
}

interface DigitRun {
    negative: boolean;
    base: number;
    digits: string;
}

// What parseInt reads in base `from`: sign, "0x" for base 16 or 0, the longest run of digits.
function readDigits(text: string, from: number): DigitRun | null {
    let rest = text.trim();
    const negative = rest.startsWith('-');
    if (negative || rest.startsWith('+')) rest = rest.slice(1);
    let base = from | 0;
    const prefixed = /^0x/i.test(rest);
    if (base === 0) base = prefixed ? 16 : 10;
    if (base < 2 || base > 36) return null;
    if (base === 16 && prefixed) rest = rest.slice(2);
    let end = 0;
    while (end < rest.length && digitValue(rest[end]!) < base) end++;
    return end === 0 ? null : { negative, base, digits: rest.slice(0, end) };
}

// Digits in chunks whose value stays below 2^53, so there is one BigInt step per chunk.
function digitsValue({ negative, base, digits }: DigitRun): bigint {
    const chunk = Math.floor(53 / Math.log2(base));
    let value = 0n;
    for (let at = 0; at < digits.length; at += chunk) {
        const piece = digits.slice(at, at + chunk);
        value = value * BigInt(base) ** BigInt(piece.length) + BigInt(Number.parseInt(piece, base));
    }
    return negative ? -value : value;
}

// BigInt work grows faster than the digits; far beyond any real number, and still quick.
export const MAX_RADIX_DIGITS = 1000;

/**
 * The integer read as parseInt reads it in base `from`, with every digit kept (BigInt, not a
 * double), written in base `to` (upper case).
 */
export function convertRadix(text: string, from: number, to: number): ToolResult<{ output: string }> {
    const run = readDigits(text, from);
    if (run === null) return fail('这个数在当前进制里不成立');
    if (run.digits.length > MAX_RADIX_DIGITS) return fail(`数字最多 ${MAX_RADIX_DIGITS} 位`);
    const base = Math.trunc(to);
    if (!(base >= 2 && base <= 36)) return fail('进制要在 2 到 36');
    return ok({ output: digitsValue(run).toString(base).toUpperCase() });
}

const ENCODE_ENTITY: Readonly<Record<string, string>> = {
    '&': '&amp;',
    '<': '&lt;',
    '>': '&gt;',
    '"': '&quot;',
    "'": '&apos;',
};

const NAMED_ENTITIES: Readonly<Record<string, string>> = {
    amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: '\u00A0', copy: '©', reg: '®',
    trade: '™', hellip: '…', mdash: '—', ndash: '–', lsquo: '‘', rsquo: '’', ldquo: '“',
    rdquo: '”', bull: '•', middot: '·', deg: '°', plusmn: '±', times: '×', divide: '÷',
    euro: '€', pound: '£', yen: '¥', cent: '¢', sect: '§', para: '¶', iexcl: '¡', iquest: '¿',
};

export const HTML_ENTITY_SAMPLE = '<div class="a">中 & 文</div>';

/** The five markup characters as named entities; optionally every code point above 127 as &#N;. */
export function encodeHtmlEntities(text: string, nonAsciiAsNumeric: boolean): string {
    let out = '';
    for (const char of text) {
        const named = ENCODE_ENTITY[char];
        if (named) out += named;
        else if (nonAsciiAsNumeric && char.codePointAt(0)! > 127) out += `&#${char.codePointAt(0)};`;
        else out += char;
    }
    return out;
}

const MAX_CODE_POINT = 0x10ffff;

/** Decimal, hexadecimal (lower-case x) and the 31 known named references; others stay as written. */
export function decodeHtmlEntities(text: string): string {
    return text.replace(/&(#\d+|#x[0-9A-Fa-f]+|[A-Za-z][A-Za-z0-9]*);/g, (whole, body: string) => {
        if (body.startsWith('#')) {
            const value = body[1] === 'x' ? Number.parseInt(body.slice(2), 16) : Number(body.slice(1));
            return value <= MAX_CODE_POINT ? String.fromCodePoint(value) : whole;
        }
        return Object.hasOwn(NAMED_ENTITIES, body) ? NAMED_ENTITIES[body]! : whole;
    });
}

export const UNICODE_SAMPLE = '中文😀';

const hex4 = (unit: number) => `\\u${unit.toString(16).padStart(4, '0')}`;

/** Code points as \uXXXX (two surrogate escapes above U+FFFF); ASCII kept unless `all`. */
export function encodeUnicodeEscapes(text: string, all: boolean): string {
    let out = '';
    for (const char of text) {
        const point = char.codePointAt(0)!;
        if (!all && point <= 127) out += char;
        else if (point > 0xffff) out += hex4(char.charCodeAt(0)) + hex4(char.charCodeAt(1));
        else out += hex4(point);
    }
    return out;
}

/** \u{1–6 hex} and \uXXXX become characters; everything else is kept as it is. */
export function decodeUnicodeEscapes(text: string): string {
    return text.replace(/\\u\{([0-9A-Fa-f]{1,6})\}|\\u([0-9A-Fa-f]{4})/g, (whole, braced?: string, four?: string) => {
        if (braced !== undefined) {
            const point = Number.parseInt(braced, 16);
            return point <= MAX_CODE_POINT ? String.fromCodePoint(point) : whole;
        }
        return String.fromCharCode(Number.parseInt(four!, 16));
    });
}
