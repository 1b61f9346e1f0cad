// China's cumulative withholding of wage income tax for one month of the year.
import { fail, type ToolResult } from '../../kit/types';
import { fixed2, INVALID_RESULT } from '../../kit/numbers';

export const INCOME_TAX_NOTE = '工资薪金累计预扣法。减除费用 5000 元×月数。此前各月收入按与本月相同估算。';

export interface IncomeTaxInput {
    wage: number;
    month: number;
    /** Special deductions a month (social insurance and housing fund). */
    special: number;
    /** Cumulative additional special deductions. */
    additional: number;
    withheld: number;
}

export const incomeTaxDefaults = (today: Date): IncomeTaxInput => ({
    wage: 10_000,
    month: today.getMonth() + 1,
    special: 0,
    additional: 0,
    withheld: 0,
});

/** Upper limit of the cumulative taxable amount, rate and quick deduction. */
export const TAX_BRACKETS: ReadonlyArray<readonly [number, number, number]> = [
    [36_000, 0.03, 0],
    [144_000, 0.1, 2_520],
    [300_000, 0.2, 16_920],
    [420_000, 0.25, 31_920],
    [660_000, 0.3, 52_920],
    [960_000, 0.35, 85_920],
    [Infinity, 0.45, 181_920],
];

export function computeIncomeTax(input: IncomeTaxInput): ToolResult<{
    taxable: number;
    tax: number;
    due: number;
    lines: string[];
}> {
    const month = Math.min(12, Math.max(1, Math.floor(input.month) || 1));
    const income = input.wage * month;
    const taxable = Math.max(0, income - 5_000 * month - input.special * month - input.additional);
    const [, rate, quick] = TAX_BRACKETS.find(([limit]) => taxable <= limit)!;
    const tax = Math.max(0, taxable * rate - quick);
    const due = Math.max(0, tax - input.withheld);
    if (![taxable, tax, due].every(Number.isFinite)) return fail(INVALID_RESULT);
    return {
        ok: true,
        taxable,
        tax,
        due,
        lines: [`累计应纳税所得额 ${fixed2(taxable)}`, `累计应纳税额 ${fixed2(tax)}`, `本月应预扣 ${fixed2(due)}`],
    };
}
