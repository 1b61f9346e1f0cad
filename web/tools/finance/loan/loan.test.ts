// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { computeLoan, LOAN_DEFAULTS } from './loan';

describe('computeLoan', () => {
    it.each([
        [LOAN_DEFAULTS, '月供 4270.16，总利息 537259.04'],
        [{ principal: 120_000, rate: 0, years: 1 }, '月供 10000.00，总利息 0.00'],
        [{ principal: 0, rate: 5, years: 10 }, '月供 0.00，总利息 0.00'],
        [{ principal: 100_000, rate: 12, years: 0.5 }, '月供 17254.84，总利息 3529.02'],
    ])('%j gives %s', (input, line) => {
        expect(computeLoan(input)).toMatchObject({ ok: true, line });
    });

    it.each([
        [{ principal: 100, rate: 3, years: 0 }, '年数必须大于 0'],
        [{ principal: 100, rate: 0, years: 0 }, '年数必须大于 0'],
        [{ principal: 100, rate: 3, years: -1 }, '年数必须大于 0'],
        [{ principal: 100, rate: 3, years: NaN }, '年数必须大于 0'],
        [{ principal: NaN, rate: 3, years: 1 }, '计算结果无效（可能除零）'],
        [{ principal: 100, rate: 1e6, years: 100 }, '计算结果无效（可能除零）'],
    ])('%j fails with %s', (input, error) => {
        expect(computeLoan(input)).toEqual({ ok: false, error });
    });
});
