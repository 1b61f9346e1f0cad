// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { computeStats, STAT_SAMPLE } from './statBasic';

describe('computeStats', () => {
    it('gives the sample its population figures, lines and copy text', () => {
        expect(computeStats(STAT_SAMPLE, 'population')).toMatchObject({
            ok: true,
            count: 8,
            sum: 40,
            mean: 5,
            median: 4.5,
            modes: [4],
            variance: 4,
            deviation: 2,
            lines: [
                '个数：8',
                '总和：40',
                '均值：5',
                '中位数：4.5',
                '众数：4',
                '最小 2 · 最大 9 · 极差 7',
                '总体方差：4',
                '标准差：2',
            ],
            copyText: 'n=8，和=40，均值=5，中位数=4.5，众数=4，最小=2，最大=9，极差=7，总体方差=4，标准差=2',
        });
    });

    it('divides by n − 1 for a sample', () => {
        const result = computeStats(STAT_SAMPLE, 'sample');
        expect(result).toMatchObject({ ok: true, variance: 4.5714, deviation: 2.1381 });
        expect(result.ok && result.lines.slice(-2)).toEqual(['样本方差：4.5714', '标准差：2.1381']);
    });

    it.each([
        ['5', 'sample', { median: 5, modes: [5], variance: 0, deviation: 0 }],
        ['3 1 2', 'population', { median: 2, modes: [], variance: 0.6667, deviation: 0.8165 }],
        ['1；2;2，3\n3\t0.1', 'population', { modes: [2, 3], sum: 11.1, mean: 1.85 }],
        ['1 1.0 2', 'population', { modes: [1] }],
        ['1 2 3', 'population', { mean: 2, sum: 6 }],
        ['1 2 2', 'population', { mean: 1.666667 }],
        ['-3 -1', 'population', { min: -3, max: -1, range: 2, median: -2 }],
    ] as const)('%j (%s)', (text, kind, figures) => {
        expect(computeStats(text, kind)).toMatchObject({ ok: true, ...figures });
    });

    it('takes lists longer than a call takes arguments', () => {
        const values = Array.from({ length: 200_000 }, (_, i) => i);
        expect(computeStats(values.join(','), 'population')).toMatchObject({
            ok: true,
            count: 200_000,
            min: 0,
            max: 199_999,
            median: 99_999.5,
            modes: [],
        });
        const modes = computeStats(`${values.join(' ')} 7`, 'population');
        expect(modes.ok && modes.modes).toEqual([7]);
    });

    it('shows 无 when every value occurs once', () => {
        const result = computeStats('3 1 2', 'population');
        expect(result.ok && result.lines[4]).toBe('众数：无');
        expect(result.ok && result.copyText).toContain('，众数=无，');
    });

    it.each([
        ['', '请输入至少 1 个数字'],
        [' \n,；', '请输入至少 1 个数字'],
        ['1 2 x', '请输入有效数字（逗号、空格或换行分隔）'],
        ['1 Infinity', '请输入有效数字（逗号、空格或换行分隔）'],
        ['1、2', '请输入有效数字（逗号、空格或换行分隔）'],
    ])('%j fails with %s', (text, error) => {
        expect(computeStats(text, 'population')).toEqual({ ok: false, error });
    });
});
