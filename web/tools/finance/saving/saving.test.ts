// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
    computeSaving,
    SAVING_DEFAULTS,
    SAVING_HIGH_RATE,
    SAVING_TOO_LONG,
    savingSchedule,
    SCHEDULE_ROW_LIMIT,
    type SavingInput,
} from './saving';

const saving = (change: Partial<SavingInput>) => computeSaving({ ...SAVING_DEFAULTS, ...change });

describe('computeSaving', () => {
    it('gives the simple-interest defaults', () => {
        expect(computeSaving(SAVING_DEFAULTS)).toMatchObject({
            ok: true,
            warning: '',
            lines: ['利息（税后）：7,500.00 元', '本息合计：107,500.00 元', '实际年化约 2.4400%（按期限折算）'],
            copyText: '107,500.00',
        });
        expect(savingSchedule(SAVING_DEFAULTS)).toEqual({ rows: [{ period: 1, interest: 7500, balance: 107500 }], total: 1 });
    });

    it.each([
        [{ mode: 'yearly' }, '本息合计：107,689.06 元', '实际年化约 2.5000%（按期限折算）'],
        [{ mode: 'monthly' }, '本息合计：107,780.01 元', '实际年化约 2.5288%（按期限折算）'],
        [{ term: '6', unit: 'month' }, '本息合计：101,250.00 元', '实际年化约 2.5156%（按期限折算）'],
        [{ term: '73', unit: 'day' }, '本息合计：100,500.00 元', '实际年化约 2.5251%（按期限折算）'],
        [{ tax: '20' }, '本息合计：106,000.00 元', '实际年化约 1.9613%（按期限折算）'],
        [{ rate: '0', tax: '' }, '本息合计：100,000.00 元', '实际年化约 0.0000%（按期限折算）'],
        [{ principal: '12345678.9', rate: '1', term: '1' }, '本息合计：12,469,135.69 元', '实际年化约 1.0000%（按期限折算）'],
    ] as const)('%j', (change, totalLine, rateLine) => {
        const result = saving(change);
        expect(result.ok && result.lines.slice(1)).toEqual([totalLine, rateLine]);
    });

    it('warns above 100 % and computes anyway', () => {
        expect(saving({ rate: '150', term: '1' })).toMatchObject({
            ok: true,
            warning: SAVING_HIGH_RATE,
            copyText: '250,000.00',
        });
    });

    it.each([
        [{ principal: 'abc' }, '请输入有效数字'],
        [{ tax: '5%' }, '请输入有效数字'],
        [{ principal: '0', rate: '-1' }, '本金必须大于 0'],
        [{ principal: '' }, '本金必须大于 0'],
        [{ rate: '-1', term: '0' }, '年利率不能为负'],
        [{ term: '0', tax: '101' }, '期限必须大于 0'],
        [{ term: '-1' }, '期限必须大于 0'],
        [{ tax: '101' }, '利息税率需在 0–100% 之间'],
        [{ tax: '-0.5' }, '利息税率需在 0–100% 之间'],
        [{ term: '100.01' }, SAVING_TOO_LONG],
        [{ term: '1201', unit: 'month' }, SAVING_TOO_LONG],
        [{ term: '36501', unit: 'day' }, SAVING_TOO_LONG],
        [{ term: '1e7', mode: 'monthly' }, SAVING_TOO_LONG],
    ] as const)('%j fails with %s', (change, error) => {
        expect(saving(change)).toEqual({ ok: false, error });
        expect(savingSchedule({ ...SAVING_DEFAULTS, ...change })).toEqual({ rows: [], total: 0 });
    });
});

describe('savingSchedule', () => {
    it('lists the half year of a 1.5-year yearly compounding as a second row', () => {
        const input = { ...SAVING_DEFAULTS, term: '1.5', mode: 'yearly' as const };
        expect(savingSchedule(input).rows).toEqual([
            { period: 1, interest: 2500, balance: 102500 },
            { period: 2, interest: 1273.34, balance: 103773.34 },
        ]);
        const result = computeSaving(input);
        expect(result.ok && result.total).toBeCloseTo(103773.34, 2);
    });

    it('compounds monthly by whole months, with no extra row for a float near a whole month', () => {
        const { rows } = savingSchedule({ ...SAVING_DEFAULTS, term: '7', unit: 'month', mode: 'monthly', rate: '12' });
        expect(rows.map((row) => row.period)).toEqual([1, 2, 3, 4, 5, 6, 7]);
        expect(rows[0]).toEqual({ period: 1, interest: 1000, balance: 101000 });
        expect(rows[6]!.balance).toBe(107213.54);
    });

    it('ends days with a part month', () => {
        const { rows } = savingSchedule({ ...SAVING_DEFAULTS, term: '100', unit: 'day', mode: 'monthly' });
        expect(rows.map((row) => row.period)).toEqual([1, 2, 3, 4]);
        const result = computeSaving({ ...SAVING_DEFAULTS, term: '100', unit: 'day', mode: 'monthly' });
        expect(result.ok && rows[3]!.balance).toBe(result.ok && Math.round(result.total * 100) / 100);
    });

    it.each([
        // the longest term: 1,200 whole months, the first 600 listed
        [{ term: '100', mode: 'monthly' }, 1200],
        // a part month at the end counts as a row of its own
        [{ term: '36500', unit: 'day', mode: 'monthly' }, 1200],
        [{ term: '99.99', mode: 'monthly' }, 1200],
        [{ term: '100', mode: 'yearly' }, 100],
    ] as const)('lists at most the first rows of %j', (change, total) => {
        const input = { ...SAVING_DEFAULTS, ...change };
        const { rows, total: all } = savingSchedule(input);
        expect(all).toBe(total);
        expect(rows).toHaveLength(Math.min(total, SCHEDULE_ROW_LIMIT));
        expect(rows.map((row) => row.period)).toEqual(Array.from({ length: rows.length }, (_, i) => i + 1));
        // the rows listed are those of the whole schedule
        const whole = savingSchedule(input, Infinity).rows;
        expect(whole).toHaveLength(total);
        expect(whole.slice(0, rows.length)).toEqual(rows);
        const result = computeSaving(input);
        expect(result.ok && whole.at(-1)!.balance).toBe(result.ok && Math.round(result.total * 100) / 100);
    });
});
