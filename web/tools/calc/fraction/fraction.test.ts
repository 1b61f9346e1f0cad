// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { computeFraction, FRACTION_DEFAULTS, mixedText, type FractionInput } from './fraction';

const run = (n1: string, d1: string, operator: FractionInput['operator'], n2: string, d2: string) =>
    computeFraction({ numerator1: n1, denominator1: d1, operator, numerator2: n2, denominator2: d2 });

describe('computeFraction', () => {
    it('gives the defaults 1/2 + 1/3 as 5/6 and 0.833333', () => {
        const result = computeFraction(FRACTION_DEFAULTS);
        expect(result).toMatchObject({
            ok: true,
            lines: ['最简分数：5/6', '小数：0.833333'],
            linesWithMixed: ['最简分数：5/6', '小数：0.833333', '带分数：5/6'],
            copyText: '5/6（0.833333）',
        });
    });

    it.each([
        ['2', '4', '×', '2', '1', '1', '1'],
        ['1', '2', '−', '1', '2', '0', '0'],
        ['1', '3', '−', '1', '2', '-1/6', '-0.166667'],
        ['3', '-4', '+', '0', '1', '-3/4', '-0.75'],
        ['-1', '-2', '×', '1', '1', '1/2', '0.5'],
        ['1', '2', '÷', '-3', '4', '-2/3', '-0.666667'],
        ['0', '5', '×', '-1', '1', '0', '0'],
        ['7', '2', '+', '0', '1', '7/2', '3.5'],
        ['', '1', '+', '1', '1', '1', '1'],
    ])('%s/%s %s %s/%s = %s (%s)', (n1, d1, op, n2, d2, reduced, decimal) => {
        const result = run(n1, d1, op as FractionInput['operator'], n2, d2);
        expect(result).toMatchObject({ ok: true, reduced, decimal });
    });

    it.each([
        ['x', '2', '+', '1', '3', '请输入有效数字'],
        ['1.5', 'y', '+', '1', '3', '请输入有效数字'],
        ['1.5', '2', '+', '1', '3', '分子分母须为整数'],
        ['1', '2', '+', '1', 'Infinity', '分子分母须为整数'],
        ['1.5', '0', '+', '1', '3', '分子分母须为整数'],
        ['1', '0', '÷', '0', '3', '分母不能为 0'],
        ['1', '2', '+', '1', '', '分母不能为 0'],
        ['1', '2', '÷', '0', '3', '除数不能为 0'],
    ])('%s/%s %s %s/%s fails with %s', (n1, d1, op, n2, d2, error) => {
        expect(run(n1, d1, op as FractionInput['operator'], n2, d2)).toEqual({ ok: false, error });
    });
});

describe('mixedText', () => {
    it.each([
        [7, 2, '3+1/2'],
        [-7, 2, '-3-1/2'],
        [1, 2, '1/2'],
        [-1, 2, '-1/2'],
        [4, 1, '4'],
        [-4, 1, '-4'],
        [0, 1, '0'],
        [22, 7, '3+1/7'],
    ])('%i/%i is %s', (numerator, denominator, text) => {
        expect(mixedText(numerator, denominator)).toBe(text);
    });
});
