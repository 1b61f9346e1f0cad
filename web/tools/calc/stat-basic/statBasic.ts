// Count, sum, mean, median, modes, spread, variance and standard deviation of a list of numbers.
import { largest } from '../../kit/extremes';
import { fail, type ToolResult } from '../../kit/types';
import { roundTo } from '../../kit/numbers';

export const STAT_SAMPLE = '2,4,4,4,5,5,7,9';
export type StatKind = 'population' | 'sample';
export const STAT_KIND_LABELS: Record<StatKind, string> = { population: '总体', sample: '样本' };

export interface StatResult {
    count: number;
    sum: number;
    mean: number;
    median: number;
    modes: number[];
    min: number;
    max: number;
    range: number;
    variance: number;
    deviation: number;
    lines: string[];
    copyText: string;
}

export function computeStats(text: string, kind: StatKind): ToolResult<StatResult> {
    const pieces = text.split(/[\s,，;；]+/).filter((piece) => piece !== '');
    if (pieces.length === 0) return fail('请输入至少 1 个数字');
    const values = pieces.map(Number);
    if (!values.every(Number.isFinite)) return fail('请输入有效数字（逗号、空格或换行分隔）');

    const n = values.length;
    const total = values.reduce((a, b) => a + b, 0);
    const average = total / n;
    const sorted = [...values].sort((a, b) => a - b);
    const middle = Math.floor(n / 2);
    const median = n % 2 ? sorted[middle]! : (sorted[middle - 1]! + sorted[middle]!) / 2;

    const counts = new Map<number, number>();
    for (const v of sorted) counts.set(v, (counts.get(v) ?? 0) + 1);
    const highest = largest(counts.values());
    const modes = highest === 1 && n > 1 ? [] : [...counts].filter(([, c]) => c === highest).map(([v]) => v);

    const min = sorted[0]!;
    const max = sorted[n - 1]!;
    const squares = values.reduce((acc, v) => acc + (v - average) ** 2, 0);
    const divisor = kind === 'population' ? n : n - 1;
    const rawVariance = divisor > 0 ? squares / divisor : 0;

    const sum = roundTo(total, 6);
    const mean = roundTo(average, 6);
    const variance = roundTo(rawVariance, 4);
    const deviation = roundTo(Math.sqrt(rawVariance), 4);
    const modeText = modes.length ? modes.join('、') : '无';
    const label = STAT_KIND_LABELS[kind];
    return {
        ok: true,
        count: n,
        sum,
        mean,
        median,
        modes,
        min,
        max,
        range: max - min,
        variance,
        deviation,
        lines: [
            `个数：${n}`,
            `总和：${sum}`,
            `均值：${mean}`,
            `中位数：${median}`,
            `众数：${modeText}`,
            `最小 ${min} · 最大 ${max} · 极差 ${max - min}`,
            `${label}方差：${variance}`,
            `标准差：${deviation}`,
        ],
        copyText:
            `n=${n}，和=${sum}，均值=${mean}，中位数=${median}，众数=${modeText}` +
            `，最小=${min}，最大=${max}，极差=${max - min}，${label}方差=${variance}，标准差=${deviation}`,
    };
}
