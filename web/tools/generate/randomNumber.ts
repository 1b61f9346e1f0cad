import { fail, ok, type ToolResult } from '../kit/types';
import { cryptoSource, secureFraction, secureInt, type Uint32Source } from './secureRandom';

export interface RandomNumberInput {
    min: string;
    max: string;
    count: string;
    decimals: string;
    unique: boolean;
}

export const RANDOM_NUMBER_DEFAULTS: RandomNumberInput = {
    min: '1',
    max: '100',
    count: '10',
    decimals: '0',
    unique: true,
};

/** Draws allowed per wanted decimal before giving up on distinct values. */
export const DRAWS_PER_DECIMAL = 2000;

const readNumber = (text: string): number | null => {
    const trimmed = text.trim();
    if (trimmed === '') return null;
    const value = Number(trimmed);
    return Number.isFinite(value) ? value : null;
};

export function generateRandomNumbers(
    input: RandomNumberInput,
    source: Uint32Source = cryptoSource,
): ToolResult<{ values: string[] }> {
    const min = readNumber(input.min);
    const max = readNumber(input.max);
    if (min === null || max === null) return fail('请输入有效的最小值和最大值');
    if (min > max) return fail('最小值不能大于最大值');
    const count = Math.trunc(Number(input.count));
    if (!(count >= 1 && count <= 100)) return fail('个数须在 1–100');
    const decimals = Math.trunc(Number(input.decimals));
    if (!(decimals >= 0 && decimals <= 6)) return fail('小数位须在 0–6');
    return decimals === 0
        ? integers(min, max, count, input.unique, source)
        : fractions(min, max, count, decimals, input.unique, source);
}

function integers(min: number, max: number, count: number, unique: boolean, source: Uint32Source) {
    const lo = Math.ceil(min);
    const hi = Math.floor(max);
    if (hi < lo) return fail('整数范围内没有可选值');
    const size = hi - lo + 1;
    if (unique && count > size) return fail(`不允许重复时最多生成 ${size} 个`);
    const values: number[] = [];
    if (unique) {
        // Redrawing repeats gives every ordered choice of distinct values the same chance,
        // without building the range.
        const seen = new Set<number>();
        while (values.length < count) {
            const v = secureInt(lo, hi, source);
            if (seen.has(v)) continue;
            seen.add(v);
            values.push(v);
        }
    } else {
        for (let i = 0; i < count; i++) values.push(secureInt(lo, hi, source));
    }
    return ok({ values: values.map(String) });
}

function fractions(
    min: number,
    max: number,
    count: number,
    decimals: number,
    unique: boolean,
    source: Uint32Source,
) {
    const scale = 10 ** decimals;
    const values: string[] = [];
    const seen = new Set<string>();
    let draws = 0;
    while (values.length < count) {
        if (++draws > count * DRAWS_PER_DECIMAL) return fail('可选不重复小数过少，请放宽范围或位数');
        const raw = min + secureFraction(source) * (max - min);
        const rounded = Math.min(max, Math.max(min, Math.round(raw * scale) / scale));
        const text = rounded.toFixed(decimals);
        if (unique) {
            if (seen.has(text)) continue;
            seen.add(text);
        }
        values.push(text);
    }
    return ok({ values });
}
