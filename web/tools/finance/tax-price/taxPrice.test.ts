// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { computeTaxPrice, isRateChipSelected, TAX_PRICE_DEFAULTS } from './taxPrice';

describe('computeTaxPrice', () => {
    it('takes 13 % out of 11300', () => {
        const { direction, amount, rate } = TAX_PRICE_DEFAULTS;
        expect(computeTaxPrice(direction, amount, rate)).toEqual({
            ok: true,
            exclusive: 10000,
            tax: 1300,
            inclusive: 11300,
            lines: ['不含税：10000.00 元', '税额：1300.00 元', '含税：11300.00 元'],
            copyText: '不含税 10000.00 元，税额 1300.00 元，含税 11300.00 元（税率 13%）',
        });
    });

    it.each([
        ['exclusive', '10000', '13', 10000, 1300, 11300],
        ['inclusive', '100', '6', 94.34, 5.66, 100],
        ['exclusive', '99.99', '3', 99.99, 3, 102.99],
        ['inclusive', '0', '13', 0, 0, 0],
        ['exclusive', '50', '0', 50, 0, 50],
    ] as const)('%s %s at %s%%', (direction, amount, rate, exclusive, tax, inclusive) => {
        expect(computeTaxPrice(direction, amount, rate)).toMatchObject({ ok: true, exclusive, tax, inclusive });
    });

    it('keeps the rate as typed in the copy text', () => {
        const result = computeTaxPrice('inclusive', '100', '6.0');
        expect(result.ok && result.copyText).toBe('不含税 94.34 元，税额 5.66 元，含税 100.00 元（税率 6.0%）');
    });

    it.each([
        ['x', '13', '请输入有效数字'],
        ['-1', 'y', '请输入有效数字'],
        ['-1', '-1', '金额不能为负数'],
        ['1', '-1', '税率不能为负数'],
    ])('%j at %j fails with %s', (amount, rate, error) => {
        expect(computeTaxPrice('inclusive', amount, rate)).toEqual({ ok: false, error });
    });

    it('selects the chip that equals the rate field', () => {
        expect(isRateChipSelected('13', 13)).toBe(true);
        expect(isRateChipSelected('13.0', 13)).toBe(true);
        expect(isRateChipSelected('', 1)).toBe(false);
        expect(isRateChipSelected('1', 13)).toBe(false);
    });
});
