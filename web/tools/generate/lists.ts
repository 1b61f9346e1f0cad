import { fail, ok, type ToolResult } from '../kit/types';
import { cryptoSource, secureInt, secureShuffle, type Uint32Source } from './secureRandom';

/** Lines when the text has a line break, else the parts between "," "，" ";" "；"; trimmed, blanks dropped. */
export function splitItems(text: string): string[] {
    const trimmed = text.trim();
    const parts = /[\r\n]/.test(trimmed) ? trimmed.split(/\r\n|\r|\n/) : trimmed.split(/[,，;；]/);
    return parts.map((part) => part.trim()).filter((part) => part !== '');
}

export const MAX_PICKS = 1000;

export function pickRandom(
    text: string,
    countText: string,
    unique: boolean,
    source: Uint32Source = cryptoSource,
): ToolResult<{ picks: string[] }> {
    const items = splitItems(text);
    if (items.length === 0) return fail('请输入候选名单');
    const count = Math.trunc(Number(countText));
    if (!(count >= 1)) return fail('请输入要抽取的个数（至少 1）');
    if (count > MAX_PICKS) return fail(`一次最多抽取 ${MAX_PICKS} 个`);
    if (unique) {
        if (count > items.length) return fail(`不允许重复时最多抽取 ${items.length} 个`);
        return ok({ picks: secureShuffle(items, source).slice(0, count) });
    }
    const picks: string[] = [];
    for (let i = 0; i < count; i++) picks.push(items[secureInt(0, items.length - 1, source)]!);
    return ok({ picks });
}

/** Mulberry32 from the given state; each call steps it and gives a fraction in [0, 1). */
export function mulberry32(seed: number): () => number {
    let state = seed >>> 0;
    return () => {
        state = (state + 0x6d2b79f5) >>> 0;
        let t = Math.imul(state ^ (state >>> 15), state | 1);
        t = (t + Math.imul(t ^ (t >>> 7), t | 61)) ^ t;
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
}

/** Blank: no seed; otherwise the number truncated towards zero. */
export function readSeed(text: string): ToolResult<{ seed: number | null }> {
    const trimmed = text.trim();
    if (trimmed === '') return ok({ seed: null });
    const value = Number(trimmed);
    if (!Number.isFinite(value)) return fail('种子须为数字');
    return ok({ seed: Math.trunc(value) });
}

export function shuffleItems(
    text: string,
    seedText: string,
    source: Uint32Source = cryptoSource,
): ToolResult<{ items: string[] }> {
    const items = splitItems(text);
    if (items.length < 2) return fail('至少需要 2 条才能排序');
    const seed = readSeed(seedText);
    if (!seed.ok) return seed;
    if (seed.seed === null) return ok({ items: secureShuffle(items, source) });
    const next = mulberry32(seed.seed);
    const out = [...items];
    for (let i = out.length - 1; i > 0; i--) {
        const j = Math.floor(next() * (i + 1));
        [out[i], out[j]] = [out[j]!, out[i]!];
    }
    return ok({ items: out });
}
