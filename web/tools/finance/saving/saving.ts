// Deposit interest, simple or compounded yearly or monthly, with a schedule of the periods.
import { fail, type ToolResult } from '../../kit/types';
import { fixed, formatZhMoney, roundTo } from '../../kit/numbers';

export type TermUnit = 'year' | 'month' | 'day';
export type SavingMode = 'simple' | 'yearly' | 'monthly';

export const TERM_UNITS: ReadonlyArray<{ id: TermUnit; label: string }> = [
    { id: 'year', label: '年' },
    { id: 'month', label: '月' },
    { id: 'day', label: '天' },
];
export const SAVING_MODES: ReadonlyArray<{ id: SavingMode; label: string }> = [
    { id: 'simple', label: '单利' },
    { id: 'yearly', label: '复利·按年' },
    { id: 'monthly', label: '复利·按月' },
];
export const SAVING_NOTE = '当前中国储蓄存款利息税为 0%，如需按历史税率计算可手动调整';
export const SAVING_HIGH_RATE = '年利率超过 100%，请确认是否输入正确';
/** Longest term in years, and the most rows the schedule lists. */
export const SAVING_MAX_YEARS = 100;
export const SCHEDULE_ROW_LIMIT = 600;
export const SAVING_TOO_LONG = `期限最长 ${SAVING_MAX_YEARS} 年`;
export const SCHEDULE_CUT_NOTE = `明细只列出前 ${SCHEDULE_ROW_LIMIT} 期，利息与本息合计按完整期限计算`;

export interface SavingInput {
    principal: string;
    rate: string;
    term: string;
    unit: TermUnit;
    mode: SavingMode;
    tax: string;
}

export const SAVING_DEFAULTS: SavingInput = {
    principal: '100000',
    rate: '2.5',
    term: '3',
    unit: 'year',
    mode: 'simple',
    tax: '0',
};

export interface ScheduleRow {
    period: number;
    interest: number;
    balance: number;
}

export interface SavingResult {
    interest: number;
    netInterest: number;
    total: number;
    effectiveRate: number;
    warning: string;
    lines: string[];
    /** What "复制本息合计" copies: the formatted total. */
    copyText: string;
    years: number;
}

interface Terms {
    principal: number;
    r: number;
    years: number;
    mode: SavingMode;
}

function readTerms(input: SavingInput): Terms | string {
    const [principal, rate, term, tax] = [input.principal, input.rate, input.term, input.tax].map(Number) as [
        number,
        number,
        number,
        number,
    ];
    if ([principal, rate, term, tax].some(Number.isNaN)) return '请输入有效数字';
    if (!(principal > 0)) return '本金必须大于 0';
    if (rate < 0) return '年利率不能为负';
    if (!(term > 0)) return '期限必须大于 0';
    if (tax < 0 || tax > 100) return '利息税率需在 0–100% 之间';
    const years = input.unit === 'month' ? term / 12 : input.unit === 'day' ? term / 365 : term;
    if (years > SAVING_MAX_YEARS) return SAVING_TOO_LONG;
    return { principal, r: rate / 100, years, mode: input.mode };
}

/** Compounding periods of the term and the rate of one period. */
function periodsOf({ r, years, mode }: Terms): { count: number; rate: number } {
    return mode === 'monthly' ? { count: years * 12, rate: r / 12 } : { count: years, rate: r };
}

function grossInterest(terms: Terms): number {
    if (terms.mode === 'simple') return terms.principal * terms.r * terms.years;
    const { count, rate } = periodsOf(terms);
    return terms.principal * (1 + rate) ** count - terms.principal;
}

export function computeSaving(input: SavingInput): ToolResult<SavingResult> {
    const terms = readTerms(input);
    if (typeof terms === 'string') return fail(terms);
    const { principal, years } = terms;
    const interest = grossInterest(terms);
    const netInterest = interest * (1 - Number(input.tax) / 100);
    const total = principal + netInterest;
    const effectiveRate = years > 0 ? ((total / principal) ** (1 / years) - 1) * 100 : 0;
    return {
        ok: true,
        interest,
        netInterest,
        total,
        effectiveRate,
        warning: Number(input.rate) > 100 ? SAVING_HIGH_RATE : '',
        lines: [
            `利息（税后）：${formatZhMoney(netInterest)} 元`,
            `本息合计：${formatZhMoney(total)} 元`,
            `实际年化约 ${fixed(effectiveRate, 4)}%（按期限折算）`,
        ],
        copyText: formatZhMoney(total),
        years,
    };
}

// Periods a float like 7 / 12 × 12 misses by rounding still count as whole.
const wholePeriods = (count: number): number => {
    const nearest = Math.round(count);
    return Math.abs(count - nearest) < 1e-9 ? nearest : Math.floor(count);
};

export interface Schedule {
    /** At most `SCHEDULE_ROW_LIMIT` rows, the first ones. */
    rows: ScheduleRow[];
    /** How many rows the whole term has. */
    total: number;
}

/**
 * "每期利息明细": one row per whole period and one for a part period at the end, amounts in cents;
 * only the first `limit` rows are built.
 */
export function savingSchedule(input: SavingInput, limit = SCHEDULE_ROW_LIMIT): Schedule {
    const terms = readTerms(input);
    if (typeof terms === 'string') return { rows: [], total: 0 };
    const { principal } = terms;
    const cents = (row: ScheduleRow): ScheduleRow => ({
        ...row,
        interest: roundTo(row.interest, 2),
        balance: roundTo(row.balance, 2),
    });
    if (terms.mode === 'simple') {
        const interest = grossInterest(terms);
        return { rows: [cents({ period: 1, interest, balance: principal + interest })], total: 1 };
    }
    const { count, rate } = periodsOf(terms);
    const whole = wholePeriods(count);
    const total = whole < count && count - whole >= 1e-9 ? whole + 1 : whole;
    const rows: ScheduleRow[] = [];
    let balance = principal;
    for (let k = 1; k <= Math.min(whole, limit); k++) {
        const next = principal * (1 + rate) ** k;
        rows.push(cents({ period: k, interest: next - balance, balance: next }));
        balance = next;
    }
    if (total > whole && rows.length < limit) {
        const final = principal * (1 + rate) ** count;
        rows.push(cents({ period: total, interest: final - balance, balance: final }));
    }
    return { rows, total };
}
