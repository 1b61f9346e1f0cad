// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { computeCompound, COMPOUND_DEFAULTS } from './compound';

describe('computeCompound', () => {
    it.each([
        [COMPOUND_DEFAULTS, '到期 13439.16，利息 3439.16'],
        [{ principal: 10_000, rate: 12, years: 1, periods: 12 }, '到期 11268.25，利息 1268.25'],
        [{ principal: 10_000, rate: 3, years: 0, periods: 4 }, '到期 10000.00，利息 0.00'],
    ])('%j gives %s', (input, line) => {
        expect(computeCompound(input)).toMatchObject({ ok: true, line });
    });

    it.each([
        [{ ...COMPOUND_DEFAULTS, periods: 0 }, '每年计息次数必须大于 0'],
        [{ ...COMPOUND_DEFAULTS, periods: 0.5 }, '每年计息次数必须大于 0'],
        [{ ...COMPOUND_DEFAULTS, periods: -12 }, '每年计息次数必须大于 0'],
        [{ ...COMPOUND_DEFAULTS, periods: NaN }, '每年计息次数必须大于 0'],
        [{ ...COMPOUND_DEFAULTS, rate: 1e6, years: 1e3 }, '计算结果无效（可能除零）'],
    ])('%j fails with %s', (input, error) => {
        expect(computeCompound(input)).toEqual({ ok: false, error });
    });
});
