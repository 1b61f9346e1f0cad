import { fail, ok, type ToolResult } from '../kit/types';

export const DENSITY_LIMIT = 100_000;
const TOP = 20;

const STOP_WORDS = new Set(
    (
        '的 了 和 是 在 我 你 他 她 它 们 这 那 有 就 不 也 都 而 与 及 或 ' +
        'the a an of and or to in on for is are was were be as at by with from this that it'
    ).split(' '),
);

export interface Token {
    word: string;
    /** Code points before the token. */
    position: number;
}

export interface DensityRow {
    word: string;
    count: number;
    /** Percent of all tokens, two decimals. */
    density: string;
    /** Code points before the first occurrence, or null when never seen. */
    first: number | null;
}

const HAN = /[\u4E00-\u9FFF]/;
const LATIN_START = /[\p{Script=Latin}0-9]/u;
const HAS_LATIN = /\p{Script=Latin}/u;

/** Latin words (lower-cased) and Chinese single characters or overlapping pairs. */
export function tokenize(text: string): Token[] {
    const chars = [...text];
    const tokens: Token[] = [];
    let i = 0;
    while (i < chars.length) {
        const char = chars[i]!;
        if (LATIN_START.test(char)) {
            let end = i;
            const latinAt = (k: number) => k < chars.length && LATIN_START.test(chars[k]!);
            while (latinAt(end)) end += 1;
            // one apostrophe inside a word: "don't", "it's"
            if (chars[end] === "'" && latinAt(end + 1)) {
                end += 1;
                while (latinAt(end)) end += 1;
            }
            tokens.push({ word: chars.slice(i, end).join('').toLowerCase(), position: i });
            i = end;
        } else if (HAN.test(char)) {
            let end = i;
            while (end < chars.length && HAN.test(chars[end]!)) end += 1;
            if (end - i === 1) tokens.push({ word: char, position: i });
            for (let k = i; k + 1 < end; k++) tokens.push({ word: chars[k]! + chars[k + 1]!, position: k });
            i = end;
        } else {
            i += 1;
        }
    }
    return tokens;
}

/** The keywords as they are counted (lower-cased when they hold a Latin letter), each once. */
export function parseKeywords(text: string): string[] {
    const words = text
        .split(/[,，\r\n]/)
        .map((word) => word.trim())
        .filter((word) => word !== '')
        .map((word) => (HAS_LATIN.test(word) ? word.toLowerCase() : word));
    return [...new Set(words)];
}

// Non-overlapping occurrences in the text, for keywords that are no token (phrases, odd splits).
function countInText(text: string, keyword: string): { count: number; first: number | null } {
    const haystack = HAS_LATIN.test(keyword) ? text.toLowerCase() : text;
    let count = 0;
    let first: number | null = null;
    let from = 0;
    for (;;) {
        const at = haystack.indexOf(keyword, from);
        if (at < 0) break;
        if (first === null) first = [...haystack.slice(0, at)].length;
        count += 1;
        from = at + keyword.length;
    }
    return { count, first };
}

const byCountThenWord = (a: { word: string; count: number }, b: { word: string; count: number }) =>
    b.count - a.count || a.word.localeCompare(b.word);

export function keywordDensity(text: string, keywordText: string): ToolResult<{ total: number; rows: DensityRow[] }> {
    if (text.trim() === '') return fail('请输入正文');
    if ([...text].length > DENSITY_LIMIT) return fail(`正文过长（>${DENSITY_LIMIT} 字），请分段分析`);
    const tokens = tokenize(text);
    if (tokens.length === 0) return fail('未识别到可统计的词');
    const total = tokens.length;
    const density = (count: number) => ((count / total) * 100).toFixed(2);

    const seen = new Map<string, { count: number; first: number }>();
    for (const token of tokens) {
        const entry = seen.get(token.word);
        if (entry) entry.count += 1;
        else seen.set(token.word, { count: 1, first: token.position });
    }

    const keywords = parseKeywords(keywordText);
    let rows: { word: string; count: number; first: number | null }[];
    if (keywords.length === 0) {
        rows = [...seen]
            .filter(([word]) => !STOP_WORDS.has(word))
            .map(([word, entry]) => ({ word, ...entry }))
            .sort(byCountThenWord)
            .slice(0, TOP);
    } else {
        rows = keywords
            .map((word) => {
                const entry = seen.get(word);
                return entry ? { word, ...entry } : { word, ...countInText(text, word) };
            })
            .sort(byCountThenWord);
    }
    return ok({ total, rows: rows.map((row) => ({ ...row, density: density(row.count) })) });
}

export function densityAsText(rows: readonly DensityRow[]): string {
    return rows
        .map((row) => [row.word, row.count, `${row.density}%`, `首现 ${row.first ?? '-'}`].join('\t'))
        .join('\n');
}
