// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
    computeInstallment,
    INSTALLMENT_DEFAULTS,
    npv,
    solveMonthlyRate,
    type CashFlows,
    type InstallmentInput,
} from './installment';

const plan = (change: Partial<InstallmentInput>) => computeInstallment({ ...INSTALLMENT_DEFAULTS, ...change });

describe('computeInstallment', () => {
    it('gives the defaults their true rates', () => {
        expect(computeInstallment(INSTALLMENT_DEFAULTS)).toMatchObject({
            ok: true,
            monthlyRate: 1.0862,
            apr: 13.0342,
            ear: 13.8418,
            nominalApr: 7.2,
            multiple: 1.81,
            lines: [
                '每期还款：1072.00 元',
                '总手续费：864.00 元 · 总还款：12864.00 元',
                '真实月利率：1.0862%',
                '真实年化 (APR)：13.0342%',
                '有效年利率：13.8418%',
                '名义年化（费率×12）= 7.2000%，真实年化约为它的 1.81 倍',
            ],
            copyText:
                '每期还款 1072.00 元，总手续费 864.00 元，总还款 12864.00 元；' +
                '真实月利率 1.0862%，真实年化(APR) 13.0342%，有效年利率 13.8418%',
        });
    });

    it('states a plan without any fee in one line', () => {
        const result = plan({ rate: '0', upfront: '' });
        expect(result).toMatchObject({
            ok: true,
            monthlyRate: 0,
            multiple: 0,
            copyText: '每期还款 1000.00 元，总手续费 0.00 元，总还款 12000.00 元；真实年化 0%',
        });
        expect(result.ok && result.lines.at(-1)).toBe('名义年化（费率×12）= 0.0000%');
    });

    it('finds a positive rate for an upfront fee alone, paid with the first instalment', () => {
        const result = plan({ rate: '0', upfront: '100' });
        expect(result.ok && result.monthlyRate).toBeGreaterThan(0);
        expect(result.ok && result.copyText).toMatch(/（首期实付 1100\.00 元，含一次性手续费）$/);
        expect(result.ok && result.lines.at(-1)).toBe('名义年化（费率×12）= 0.0000%');
    });

    it.each([
        [{ periods: '360', rate: '0.3' }, { monthlyRate: 0.4715, apr: 5.6586, ear: 5.8077 }],
        [{ rate: '0', upfront: '100' }, { monthlyRate: 0.1288, apr: 1.5457, ear: 1.5567 }],
        // Far beyond the rates a search capped at 10 a month reaches.
        [{ periods: '3', rate: '5000' }, { monthlyRate: 5033.2961, apr: 60399.5535 }],
        // a billion periods cost no more than twelve: the fee alone is the rate
        [{ periods: '1000000000' }, { monthlyRate: 0.6, apr: 7.2, ear: 7.4424 }],
    ])('finds the rate of %j', (change, rates) => {
        expect(plan(change)).toMatchObject({ ok: true, ...rates });
    });

    it.each([
        [{ principal: 'x' }, '请输入有效数字'],
        [{ upfront: '1元' }, '请输入有效数字'],
        [{ principal: '0' }, '分期本金必须大于 0'],
        [{ principal: '' }, '分期本金必须大于 0'],
        [{ periods: '0' }, '期数须为正整数'],
        [{ periods: '1.5' }, '期数须为正整数'],
        [{ periods: '' }, '期数须为正整数'],
        [{ rate: '-0.1', upfront: '-1' }, '每期费率不能为负'],
        [{ upfront: '-1' }, '一次性手续费不能为负'],
    ])('%j fails with %s', (change, error) => {
        expect(plan(change)).toEqual({ ok: false, error });
    });
});

// The sum the closed form replaces, term by term.
function npvByLoop(rate: number, { principal, payment, upfront, periods }: CashFlows): number {
    const discount = 1 / (1 + rate);
    let factor = 1;
    let sum = upfront * discount;
    for (let k = 1; k <= periods; k++) {
        factor *= discount;
        sum += payment * factor;
    }
    return sum - principal;
}

describe('npv', () => {
    const plans: CashFlows[] = [
        { principal: 12000, payment: 1072, upfront: 0, periods: 12 },
        { principal: 12000, payment: 1000, upfront: 100, periods: 12 },
        { principal: 100000, payment: 400, upfront: 0, periods: 360 },
        { principal: 5000, payment: 5100, upfront: 30, periods: 1 },
        { principal: 1e6, payment: 9000, upfront: 0, periods: 240 },
    ];
    const rates = [-0.5, -0.01, -1e-9, 0, 1e-12, 1e-7, 0.001, 0.010862, 0.05, 1, 7.5];

    it.each(plans)('matches the sum over every period for %j', (plan) => {
        for (const rate of rates) {
            const loop = npvByLoop(rate, plan);
            expect(Math.abs(npv(rate, plan) - loop)).toBeLessThanOrEqual(1e-9 * Math.max(1, Math.abs(loop)));
        }
    });

    it('overflows the way the sum does near a rate of −1', () => {
        const long = { principal: 100000, payment: 400, upfront: 0, periods: 360 };
        expect(npvByLoop(-0.99, long)).toBe(Infinity);
        expect(npv(-0.99, long)).toBe(Infinity);
    });
});

describe('solveMonthlyRate', () => {
    const flows = { principal: 12000, payment: 1072, upfront: 0, periods: 12 };

    it('stops at a root and counts its NPV evaluations', () => {
        const { rate, evaluations } = solveMonthlyRate(flows);
        expect(Math.abs(npv(rate!, flows))).toBeLessThan(1e-6);
        expect(evaluations).toBeGreaterThan(2);
        expect(evaluations).toBeLessThanOrEqual(2 + 41 + 200);
    });

    it('counts an NPV overflowing at the lower bound by its sign', () => {
        const long = { principal: 100000, payment: 400, upfront: 0, periods: 360 };
        expect(npv(-0.99, long)).toBe(Infinity);
        const { rate } = solveMonthlyRate(long);
        expect(rate).not.toBeNull();
        expect(Math.abs(npv(rate!, long))).toBeLessThan(1e-6);
    });

    it('gives 0 when the payments add up to the principal', () => {
        expect(solveMonthlyRate({ principal: 100, payment: 25, upfront: 0, periods: 4 })).toEqual({
            rate: 0,
            evaluations: 0,
        });
    });
});
