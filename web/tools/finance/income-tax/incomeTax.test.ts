// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { computeIncomeTax, incomeTaxDefaults } from './incomeTax';

const base = { wage: 10_000, month: 1, special: 0, additional: 0, withheld: 0 };

describe('computeIncomeTax', () => {
    it('takes the current month as its default', () => {
        expect(incomeTaxDefaults(new Date(2030, 6, 15))).toEqual({ ...base, month: 7 });
    });

    it.each([
        [{}, ['累计应纳税所得额 5000.00', '累计应纳税额 150.00', '本月应预扣 150.00']],
        [{ month: 12 }, ['累计应纳税所得额 60000.00', '累计应纳税额 3480.00', '本月应预扣 3480.00']],
        [{ month: 12, withheld: 3_000 }, ['累计应纳税所得额 60000.00', '累计应纳税额 3480.00', '本月应预扣 480.00']],
        [{ month: 3, withheld: 9_999 }, ['累计应纳税所得额 15000.00', '累计应纳税额 450.00', '本月应预扣 0.00']],
        [{ wage: 4_000 }, ['累计应纳税所得额 0.00', '累计应纳税额 0.00', '本月应预扣 0.00']],
        [{ month: 2, special: 1_000, additional: 2_000 }, ['累计应纳税所得额 6000.00', '累计应纳税额 180.00', '本月应预扣 180.00']],
    ])('%j', (change, lines) => {
        expect(computeIncomeTax({ ...base, ...change })).toMatchObject({ ok: true, lines });
    });

    it.each([
        [0, 1],
        [NaN, 1],
        [-3, 1],
        [1.9, 1],
        [12.5, 12],
        [13, 12],
    ])('reads month %s as %i', (month, used) => {
        expect(computeIncomeTax({ ...base, month })).toMatchObject({ taxable: 5_000 * used });
    });

    // Each bracket's upper edge still uses that bracket; one yuan more uses the next.
    it.each([
        [36_000, 1_080],
        [36_001, 1_080.1],
        [144_000, 11_880],
        [144_001, 11_880.2],
        [300_000, 43_080],
        [300_001, 43_080.25],
        [420_000, 73_080],
        [420_001, 73_080.3],
        [660_000, 145_080],
        [660_001, 145_080.35],
        [960_000, 250_080],
        [960_001, 250_080.45],
    ])('taxable %i gives tax %s', (taxable, tax) => {
        const result = computeIncomeTax({ ...base, wage: 5_000 + taxable });
        expect(result).toMatchObject({ ok: true, taxable });
        expect(result.ok && result.tax).toBeCloseTo(tax, 6);
    });
});
