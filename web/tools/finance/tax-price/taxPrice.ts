// Prices with and without VAT, either way round.
import { fail, type ToolResult } from '../../kit/types';
import { fixed2, roundTo } from '../../kit/numbers';

export type TaxDirection = 'inclusive' | 'exclusive';
export const TAX_DIRECTIONS: ReadonlyArray<{ id: TaxDirection; label: string; amountLabel: string }> = [
    { id: 'inclusive', label: '含税→不含税', amountLabel: '含税金额（元）' },
    { id: 'exclusive', label: '不含税→含税', amountLabel: '不含税金额（元）' },
];
export const TAX_RATE_CHIPS = [1, 3, 6, 9, 13] as const;
export const TAX_FORMULA = '含税价 = 不含税价 × (1 + 税率)';
export const TAX_PRICE_DEFAULTS = { direction: 'inclusive' as TaxDirection, amount: '11300', rate: '13' };

/** A rate chip is selected while the rate field holds its number. */
export const isRateChipSelected = (rateText: string, chip: number): boolean =>
    rateText.trim() !== '' && Number(rateText) === chip;

export function computeTaxPrice(
    direction: TaxDirection,
    amountText: string,
    rateText: string,
): ToolResult<{ exclusive: number; tax: number; inclusive: number; lines: string[]; copyText: string }> {
    const amount = Number(amountText);
    const rate = Number(rateText);
    if (Number.isNaN(amount) || Number.isNaN(rate)) return fail('请输入有效数字');
    if (amount < 0) return fail('金额不能为负数');
    if (rate < 0) return fail('税率不能为负数');

    let exclusive = 0;
    let inclusive = 0;
    if (amount !== 0 && direction === 'inclusive') {
        inclusive = amount;
        exclusive = amount / (1 + rate / 100);
    } else if (amount !== 0) {
        exclusive = amount;
        inclusive = amount * (1 + rate / 100);
    }
    const tax = roundTo(inclusive - exclusive, 2);
    exclusive = roundTo(exclusive, 2);
    inclusive = roundTo(inclusive, 2);
    const [e, t, i] = [exclusive, tax, inclusive].map(fixed2);
    return {
        ok: true,
        exclusive,
        tax,
        inclusive,
        lines: [`不含税：${e} 元`, `税额：${t} 元`, `含税：${i} 元`],
        copyText: `不含税 ${e} 元，税额 ${t} 元，含税 ${i} 元（税率 ${rateText.trim()}%）`,
    };
}
