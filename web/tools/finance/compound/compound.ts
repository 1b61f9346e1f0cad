// Compound growth of a principal with m compounding periods a year.
import { fail, type ToolResult } from '../../kit/types';
import { fixed2, INVALID_RESULT } from '../../kit/numbers';

export const COMPOUND_DEFAULTS = { principal: 10_000, rate: 3, years: 10, periods: 1 };

export interface CompoundInput {
    principal: number;
    /** Annual rate in percent. */
    rate: number;
    years: number;
    /** Compounding periods a year. */
    periods: number;
}

export function computeCompound({ principal, rate, years, periods }: CompoundInput): ToolResult<{
    amount: number;
    line: string;
}> {
    if (!(periods >= 1)) return fail('每年计息次数必须大于 0');
    const amount = principal * (1 + rate / 100 / periods) ** (periods * years);
    if (!Number.isFinite(amount)) return fail(INVALID_RESULT);
    return { ok: true, amount, line: `到期 ${fixed2(amount)}，利息 ${fixed2(amount - principal)}` };
}
