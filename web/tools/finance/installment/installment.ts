// The true rate of an instalment plan that charges a fee per period on the full principal:
// the monthly internal rate of return of its cash flows, found by bisection.
import { fail, type ToolResult } from '../../kit/types';
import { fixed, fixed2, roundTo } from '../../kit/numbers';

export interface InstallmentInput {
    principal: string;
    periods: string;
    /** Fee per period in percent of the principal. */
    rate: string;
    upfront: string;
}

export const INSTALLMENT_DEFAULTS: InstallmentInput = { principal: '12000', periods: '12', rate: '0.6', upfront: '0' };
export const INSTALLMENT_NOTE = '一次性手续费默认计入首期还款';
export const INSTALLMENT_FOOTNOTE = '真实年化按现金流 IRR 计算；银行/平台宣传的「月费率×12」不是真实利率';
export const NO_RATE = '现金流异常，无法计算真实利率';

/** A plan's cash flows: the principal received, then `periods` payments, the first with the upfront fee. */
export interface CashFlows {
    principal: number;
    payment: number;
    upfront: number;
    periods: number;
}

/**
 * Net present value of the plan at a monthly rate, in closed form: the payments are an annuity,
 * Σ_{k=1..n} (1 + i)^−k = (1 − (1 + i)^−n) / i, written with expm1 and log1p so it stays exact
 * near i = 0. It overflows to +Infinity near a rate of −1.
 */
export function npv(rate: number, { principal, payment, upfront, periods }: CashFlows): number {
    const annuity = rate === 0 ? periods : -Math.expm1(-periods * Math.log1p(rate)) / rate;
    return upfront / (1 + rate) + payment * annuity - principal;
}

/** The monthly rate at which the plan's NPV is zero, or null; also how many NPVs it took. */
export function solveMonthlyRate(flows: CashFlows): { rate: number | null; evaluations: number } {
    let evaluations = 0;
    const at = (rate: number) => {
        evaluations++;
        return npv(rate, flows);
    };
    if (Math.abs(flows.payment * flows.periods + flows.upfront - flows.principal) < 1e-12) {
        return { rate: 0, evaluations };
    }
    let lo = -0.99;
    let hi = 1;
    // An NPV that overflows at the lower bound (long plans) still tells the side of the root by its sign.
    let loSign = Math.sign(at(lo));
    let hiValue = at(hi);
    if (Number.isNaN(loSign) || !Number.isFinite(hiValue)) return { rate: null, evaluations };
    for (let i = 0; i < 40 && Math.sign(hiValue) === loSign; i++) {
        hi *= 1.5;
        hiValue = at(hi);
    }
    if (Math.sign(hiValue) === loSign) {
        // Payments all positive: at 1 + i = total paid / principal the NPV is at most 0.
        hi = (flows.payment * flows.periods + flows.upfront) / flows.principal - 1;
        hiValue = at(hi);
        if (hiValue === 0) return { rate: hi, evaluations };
        if (Math.sign(hiValue) === loSign || !Number.isFinite(hiValue)) return { rate: null, evaluations };
    }
    let mid = lo;
    for (let i = 0; i < 200; i++) {
        mid = (lo + hi) / 2;
        const value = at(mid);
        if (Math.abs(value) < 1e-10 || hi - lo < 1e-14) break;
        if (Math.sign(value) === loSign) {
            lo = mid;
            loSign = Math.sign(value);
        } else {
            hi = mid;
        }
    }
    return { rate: mid, evaluations };
}

export interface InstallmentResult {
    payment: number;
    totalFee: number;
    total: number;
    firstPayment: number;
    monthlyRate: number;
    apr: number;
    ear: number;
    nominalApr: number;
    multiple: number;
    lines: string[];
    copyText: string;
}

export function computeInstallment(input: InstallmentInput): ToolResult<InstallmentResult> {
    const [principal, periods, rate, upfront] = [input.principal, input.periods, input.rate, input.upfront].map(
        Number,
    ) as [number, number, number, number];
    if ([principal, periods, rate, upfront].some(Number.isNaN)) return fail('请输入有效数字');
    if (!(principal > 0)) return fail('分期本金必须大于 0');
    if (!Number.isInteger(periods) || periods < 1) return fail('期数须为正整数');
    if (rate < 0) return fail('每期费率不能为负');
    if (upfront < 0) return fail('一次性手续费不能为负');

    const fee = (rate / 100) * principal;
    const payment = principal / periods + fee;
    const totalFee = fee * periods + upfront;
    const total = principal + totalFee;
    const firstPayment = payment + upfront;
    const nominalApr = roundTo(rate * 12, 4);

    let monthly = 0;
    if (rate !== 0 || upfront !== 0) {
        const solved = solveMonthlyRate({ principal, payment, upfront, periods });
        if (solved.rate === null) return fail(NO_RATE);
        monthly = solved.rate;
    }
    const monthlyRate = roundTo(monthly * 100, 4);
    const apr = roundTo(monthly * 12 * 100, 4);
    const ear = roundTo(((1 + monthly) ** 12 - 1) * 100, 4);
    if (![payment, total, monthlyRate, apr, ear].every(Number.isFinite)) return fail(NO_RATE);
    const multiple = nominalApr > 0 ? roundTo(apr / nominalApr, 2) : 0;

    const money = { payment: fixed2(payment), fee: fixed2(totalFee), total: fixed2(total) };
    const rates = { monthly: fixed(monthlyRate, 4), apr: fixed(apr, 4), ear: fixed(ear, 4) };
    const lines = [
        `每期还款：${money.payment} 元`,
        `总手续费：${money.fee} 元 · 总还款：${money.total} 元`,
        `真实月利率：${rates.monthly}%`,
        `真实年化 (APR)：${rates.apr}%`,
        `有效年利率：${rates.ear}%`,
        `名义年化（费率×12）= ${fixed(nominalApr, 4)}%` +
            (nominalApr > 0 ? `，真实年化约为它的 ${multiple} 倍` : ''),
    ];
    const copyText =
        rate === 0 && upfront === 0
            ? `每期还款 ${money.payment} 元，总手续费 0.00 元，总还款 ${money.total} 元；真实年化 0%`
            : `每期还款 ${money.payment} 元，总手续费 ${money.fee} 元，总还款 ${money.total} 元；` +
              `真实月利率 ${rates.monthly}%，真实年化(APR) ${rates.apr}%，有效年利率 ${rates.ear}%` +
              (upfront > 0 ? `（首期实付 ${fixed2(firstPayment)} 元，含一次性手续费）` : '');
    return {
        ok: true,
        payment,
        totalFee,
        total,
        firstPayment,
        monthlyRate,
        apr,
        ear,
        nominalApr,
        multiple,
        lines,
        copyText,
    };
}
