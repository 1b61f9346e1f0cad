import { fail, ok, type ToolResult } from '../kit/types';

export const SIMILARITY_LIMIT = 10_000;

export interface SimilarityOptions {
    ignoreCase: boolean;
    ignoreWhitespace: boolean;
}

export interface SimilarityMetrics {
    distance: number;
    /** Percent with at most two decimals. */
    similarity: number;
    /** Bigram Jaccard index, 0–1. */
    jaccard: number;
    identical: boolean;
}

/** Edit distance over code points, unit costs, two rows. */
export function levenshtein(a: readonly string[], b: readonly string[]): number {
    if (a.length === 0) return b.length;
    if (b.length === 0) return a.length;
    let previous = Array.from({ length: b.length + 1 }, (_, j) => j);
    let current = new Array<number>(b.length + 1);
    for (let i = 1; i <= a.length; i++) {
        current[0] = i;
        for (let j = 1; j <= b.length; j++) {
            const cost = a[i - 1] === b[j - 1] ? 0 : 1;
            current[j] = Math.min(previous[j]! + 1, current[j - 1]! + 1, previous[j - 1]! + cost);
        }
        [previous, current] = [current, previous];
    }
    return previous[b.length]!;
}

function bigrams(chars: readonly string[]): Set<string> {
    if (chars.length === 1) return new Set(chars);
    const set = new Set<string>();
    for (let i = 0; i + 1 < chars.length; i++) set.add(chars[i]! + chars[i + 1]!);
    return set;
}

export function bigramJaccard(a: readonly string[], b: readonly string[]): number {
    const left = bigrams(a);
    const right = bigrams(b);
    if (left.size === 0 && right.size === 0) return 1;
    let shared = 0;
    for (const pair of left) if (right.has(pair)) shared += 1;
    return shared / (left.size + right.size - shared);
}

export function compareSimilarity(
    first: string,
    second: string,
    options: SimilarityOptions,
): ToolResult<SimilarityMetrics> {
    if (first === '' && second === '') return fail('请输入两段文本');
    const normalise = (text: string) => {
        let out = options.ignoreCase ? text.toLowerCase() : text;
        if (options.ignoreWhitespace) out = out.replace(/\s/g, '');
        return [...out];
    };
    if ([...first].length > SIMILARITY_LIMIT || [...second].length > SIMILARITY_LIMIT) {
        return fail(`单段最长 ${SIMILARITY_LIMIT.toLocaleString()} 字符`);
    }
    const a = normalise(first);
    const b = normalise(second);
    const distance = levenshtein(a, b);
    const longer = Math.max(a.length, b.length);
    const similarity = longer === 0 ? 100 : Math.round((1 - distance / longer) * 10_000) / 100;
    return ok({
        distance,
        similarity,
        jaccard: bigramJaccard(a, b),
        identical: a.join('') === b.join(''),
    });
}
