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
        // exact past 2^53
        ['1', '999999999', '+', '1', '999999998', '1999999997/999999997000000002', '0'],
        ['12345678901234567890', '1', '×', '3', '1', '37037036703703703670', '37037036703703703670'],
        ['18446744073709551616', '3', '−', '1', '3', '6148914691236517205', '6148914691236517205'],
        ['+9007199254740993', '2', '+', '0', '1', '9007199254740993/2', '4503599627370496.5'],
        // the decimal rounds half away from zero
        ['1', '2000000', '+', '0', '1', '1/2000000', '0.000001'],
        ['-1', '2000000', '+', '0', '1', '-1/2000000', '-0.000001'],
        ['-1', '3000000', '+', '0', '1', '-1/3000000', '0'],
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
        // integers as written, not numbers that convert to one
        ['1e20', '1', '+', '1', '3', '分子分母须为整数'],
        ['1.0', '1', '+', '1', '3', '分子分母须为整数'],
        ['0x10', '1', '+', '1', '3', '分子分母须为整数'],
        ['1', '1'.repeat(1001), '+', '1', '3', '分子分母最多 1000 位'],
        ['1', '0', '÷', '0', '3', '分母不能为 0'],
        ['1', '2', '+', '1', '', '分母不能为 0'],
        ['1', '2', '÷', '0', '3', '除数不能为 0'],
    ])('%s/%s %s %s/%s fails with %s', (n1, d1, op, n2, d2, error) => {
        expect(run(n1, d1, op as FractionInput['operator'], n2, d2)).toEqual({ ok: false, error });
    });
});

describe('mixedText', () => {
    it.each([
        [7n, 2n, '3+1/2'],
        [-7n, 2n, '-3-1/2'],
        [1n, 2n, '1/2'],
        [-1n, 2n, '-1/2'],
        [4n, 1n, '4'],
        [-4n, 1n, '-4'],
        [0n, 1n, '0'],
        [22n, 7n, '3+1/7'],
        [2n ** 64n + 1n, 2n, '9223372036854775808+1/2'],
    ])('%s/%s is %s', (numerator, denominator, text) => {
        expect(mixedText(numerator, denominator)).toBe(text);
    });
});
