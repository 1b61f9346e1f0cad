// Equal monthly payments of an annuity loan; `loan` and `mortgage` differ only in their title.
import { fail, type ToolResult } from '../../kit/types';
import { fixed2, INVALID_RESULT } from '../../kit/numbers';

export type LoanSlug = 'loan' | 'mortgage';
export const LOAN_TITLES: Record<LoanSlug, string> = { loan: '贷款', mortgage: '房贷' };
export const LOAN_DEFAULTS = { principal: 1_000_000, rate: 3.1, years: 30 };

export interface LoanInput {
    principal: number;
    /** Annual rate in percent. */
    rate: number;
    years: number;
}

export function computeLoan({ principal, rate, years }: LoanInput): ToolResult<{
    payment: number;
    interest: number;
    line: string;
}> {
    if (!(years > 0)) return fail('年数必须大于 0');
    const n = years * 12;
    const r = rate / 100 / 12;
    const growth = (1 + r) ** n;
    const payment = r === 0 ? principal / n : (principal * r * growth) / (growth - 1);
    const interest = payment * n - principal;
    if (!Number.isFinite(payment) || !Number.isFinite(interest)) return fail(INVALID_RESULT);
    return { ok: true, payment, interest, line: `月供 ${fixed2(payment)}，总利息 ${fixed2(interest)}` };
}
