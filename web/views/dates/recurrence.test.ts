import { describe, expect, it } from 'vitest';
import {
    countdownCategoryLabels,
    quarterModeLabels,
    recurrenceLabels,
    weekdayChars,
    weekdayLabels,
} from './labels';
import {
    buildCountdownRule,
    defaultRuleForDate,
    formatRuleLabel,
    nextOccurrence,
    normalizeCountdownRule,
    type RecurrenceRule,
} from './recurrence';

describe('label tables', () => {
    it('list their entries in the editor’s chip order', () => {
        expect(weekdayChars).toEqual(['日', '一', '二', '三', '四', '五', '六']);
        expect(Object.entries(countdownCategoryLabels)).toEqual([
            ['work', '工作'],
            ['personal', '个人'],
            ['business', '商务'],
        ]);
        expect(Object.entries(recurrenceLabels)).toEqual([
            ['once', '一次性'],
            ['weekly', '每周'],
            ['monthly', '每月'],
            ['quarterly', '每季'],
            ['yearly', '每年'],
        ]);
        expect(Object.entries(weekdayLabels)).toEqual([
            ['1', '周一'],
            ['2', '周二'],
            ['3', '周三'],
            ['4', '周四'],
            ['5', '周五'],
            ['6', '周六'],
            ['7', '周日'],
        ]);
        expect(Object.entries(quarterModeLabels)).toEqual([
            ['start', '季初'],
            ['end', '季末'],
            ['md', '指定月日'],
        ]);
    });
});

describe('defaultRuleForDate', () => {
    it.each([
        ['once', '2026-05-06', { date: '2026-05-06' }],
        ['weekly', '2026-05-06', { weekday: 3 }],
        ['weekly', '2026-05-10', { weekday: 7 }],
        ['monthly', '2026-05-06', { day: 6 }],
        ['quarterly', '2026-05-20', { quarterMode: 'md', month: 5, day: 20 }],
        ['yearly', '2024-02-29', { month: 2, day: 29 }],
        ['decade', '2026-05-06', {}],
        ['weekly', 'soon', {}],
        ['yearly', undefined, {}],
    ])('%s from %s', (kind, date, rule) => {
        expect(defaultRuleForDate(date, kind)).toEqual(rule);
    });
});

describe('normalizeCountdownRule', () => {
    it.each([
        [
            'no rule: derived from the target date',
            { recurrence: 'quarterly', targetDate: '2026-05-20' },
            { quarterMode: 'md', month: 5, day: 20 },
        ],
        [
            'a rule that is not an object',
            { recurrence: 'weekly', targetDate: '2026-05-06', rule: ['x'] },
            { weekday: 3 },
        ],
        [
            'only null fields',
            { recurrence: 'monthly', targetDate: '2026-05-06', rule: { day: null, weekday: null } },
            { day: 6 },
        ],
        ['neither rule nor date', { recurrence: 'monthly', rule: {} }, {}],
        [
            'numbers from text; an unreadable end falls back to the start',
            { recurrence: 'weekly', rule: { weekday: '3', endWeekday: 'x' } },
            { weekday: 3, endWeekday: 3, endDay: null },
        ],
        [
            'an unreadable day becomes 1',
            { recurrence: 'monthly', rule: { day: 'abc', endDay: null } },
            { day: 1, endWeekday: null, endDay: null },
        ],
        [
            'fractions truncated, extra fields dropped',
            { recurrence: 'yearly', rule: { month: 2.9, day: 29.5, endDay: '31', note: 'x' } },
            { month: 2, day: 29, endDay: 31, endWeekday: null },
        ],
        [
            'a mode alone',
            { recurrence: 'quarterly', rule: { quarterMode: 'end' } },
            { quarterMode: 'end', endWeekday: null, endDay: null },
        ],
        [
            'a date',
            { recurrence: 'once', targetDate: '2026-01-01', rule: { date: '2026-06-01' } },
            { date: '2026-06-01', endWeekday: null, endDay: null },
        ],
    ])('%s', (_name, reminder, rule) => {
        expect(normalizeCountdownRule(reminder)).toEqual(rule);
    });
});

describe('formatRuleLabel', () => {
    it.each([
        ['once', {}, '一次性'],
        ['once', { date: '2026-06-01' }, '2026-06-01'],
        ['weekly', { weekday: 1, endWeekday: 5 }, '每周一–周五'],
        ['weekly', { weekday: 5, endWeekday: 1 }, '每周五–周一'],
        ['weekly', { weekday: 3, endWeekday: 3 }, '每周三'],
        ['weekly', {}, '每周一'],
        ['weekly', { weekday: 9 }, '每周9'],
        ['monthly', { day: 1, endDay: 5 }, '每月 1–5 号'],
        ['monthly', { day: 5, endDay: null }, '每月 5 号'],
        ['monthly', { day: 25, endDay: 5 }, '每月 25–5 号'],
        ['monthly', { day: 40 }, '每月 40 号'],
        ['quarterly', { quarterMode: 'md', month: 2, day: 15 }, '每季 2/15'],
        ['quarterly', { quarterMode: 'md', month: 2, day: 25, endDay: 5 }, '每季 2/25–5'],
        ['quarterly', { quarterMode: 'start' }, '每季初'],
        ['quarterly', { quarterMode: 'end', month: 2 }, '每季末'],
        ['quarterly', {}, '每季 1/1'],
        ['yearly', { month: 3, day: 1, endDay: 15 }, '每年 3/1–3/15'],
        ['yearly', { month: 12, day: 25, endDay: 5 }, '每年 12/25–1/5'],
        ['yearly', { month: 1, day: 31, endDay: 3 }, '每年 1/31–2/3'],
        ['yearly', { month: 2, day: 30, endDay: 31 }, '每年 2/30–2/31'],
        ['yearly', {}, '每年 1/1'],
        ['decade', { month: 6, day: 1 }, '每年 6/1'],
    ])('%s %j gives %s', (kind, rule, label) => {
        expect(formatRuleLabel(kind, rule as RecurrenceRule)).toBe(label);
    });
});

describe('nextOccurrence', () => {
    it.each([
        // weekly
        ['weekly Fri–Mon on Saturday: current', 'weekly', { weekday: 5, endWeekday: 1 }, '2026-05-02', '2026-05-01', '2026-05-04'],
        ['weekly Fri–Mon on its last day', 'weekly', { weekday: 5, endWeekday: 1 }, '2026-05-04', '2026-05-01', '2026-05-04'],
        ['weekly Fri–Mon on Tuesday: next', 'weekly', { weekday: 5, endWeekday: 1 }, '2026-05-05', '2026-05-08', '2026-05-11'],
        ['weekly Fri–Mon across the turn of the year', 'weekly', { weekday: 5, endWeekday: 1 }, '2027-01-03', '2027-01-01', '2027-01-04'],
        ['weekly Monday on Wednesday', 'weekly', { weekday: 1 }, '2026-05-06', '2026-05-11', null],
        ['weekly on its own day', 'weekly', { weekday: 3 }, '2026-05-06', '2026-05-06', null],
        ['weekly Thursday onto a leap day', 'weekly', { weekday: 4 }, '2024-02-28', '2024-02-29', null],
        ['weekly weekday 9 held to Sunday', 'weekly', { weekday: 9 }, '2026-05-06', '2026-05-10', null],
        // monthly
        ['monthly 31 in February', 'monthly', { day: 31 }, '2026-02-10', '2026-02-28', null],
        ['monthly 31 in a leap February', 'monthly', { day: 31 }, '2024-02-10', '2024-02-29', null],
        ['monthly 31 on the 30th of a short month', 'monthly', { day: 31 }, '2026-04-30', '2026-04-30', null],
        ['monthly 30–31 in February: clamped end equals start', 'monthly', { day: 30, endDay: 31 }, '2026-02-10', '2026-02-28', null],
        ['monthly 1–5: current', 'monthly', { day: 1, endDay: 5 }, '2026-05-03', '2026-05-01', '2026-05-05'],
        ['monthly into the next year', 'monthly', { day: 15 }, '2026-12-20', '2027-01-15', null],
        // quarterly
        ['quarterly start', 'quarterly', { quarterMode: 'start' }, '2026-05-10', '2026-07-01', null],
        ['quarterly start on its day', 'quarterly', { quarterMode: 'start' }, '2026-04-01', '2026-04-01', null],
        ['quarterly start into the next year', 'quarterly', { quarterMode: 'start' }, '2026-12-02', '2027-01-01', null],
        ['quarterly end', 'quarterly', { quarterMode: 'end' }, '2026-05-10', '2026-06-30', null],
        ['quarterly end on the last day of the year', 'quarterly', { quarterMode: 'end' }, '2026-12-31', '2026-12-31', null],
        ['quarterly md 2/15', 'quarterly', { quarterMode: 'md', month: 2, day: 15 }, '2026-05-10', '2026-05-15', null],
        ['quarterly md, calendar month 5 folded', 'quarterly', { quarterMode: 'md', month: 5, day: 15 }, '2026-05-10', '2026-05-15', null],
        ['quarterly without a mode reads as md', 'quarterly', { month: 2, day: 15 }, '2026-05-16', '2026-08-15', null],
        ['quarterly md 2/31 in February', 'quarterly', { quarterMode: 'md', month: 2, day: 31 }, '2026-01-10', '2026-02-28', null],
        ['quarterly md 2/31 in a leap February', 'quarterly', { quarterMode: 'md', month: 2, day: 31 }, '2024-01-10', '2024-02-29', null],
        ['quarterly md 3/10–20: current', 'quarterly', { quarterMode: 'md', month: 3, day: 10, endDay: 20 }, '2026-06-15', '2026-06-10', '2026-06-20'],
        // yearly
        ['yearly 2/29 in a common year', 'yearly', { month: 2, day: 29 }, '2026-01-10', '2026-02-28', null],
        ['yearly 2/29 in a leap year', 'yearly', { month: 2, day: 29 }, '2028-01-10', '2028-02-29', null],
        ['yearly 2/30–31 keeps its clamped end', 'yearly', { month: 2, day: 30, endDay: 31 }, '2026-01-10', '2026-02-28', '2026-02-28'],
        ['yearly 3/1–15: current', 'yearly', { month: 3, day: 1, endDay: 15 }, '2026-03-10', '2026-03-01', '2026-03-15'],
        ['yearly passed: next year', 'yearly', { month: 3, day: 1 }, '2026-03-02', '2027-03-01', null],
        ['yearly 12/31 on the day', 'yearly', { month: 12, day: 31 }, '2026-12-31', '2026-12-31', null],
        ['an unknown kind reads as yearly', 'decade', { month: 6, day: 1 }, '2026-07-01', '2027-06-01', null],
    ])('%s', (_name, kind, rule, today, remindYmd, endYmd) => {
        expect(nextOccurrence(kind, rule as RecurrenceRule, today)).toMatchObject({ remindYmd, endYmd });
    });

    // A range whose end day is before its start day runs into the following month.
    it.each([
        ['monthly 25–5 begun last month', 'monthly', { day: 25, endDay: 5 }, '2026-05-03', '2026-04-25', '2026-05-05'],
        ['monthly 25–5 after it ended', 'monthly', { day: 25, endDay: 5 }, '2026-05-10', '2026-05-25', '2026-06-05'],
        ['monthly 25–5 into January', 'monthly', { day: 25, endDay: 5 }, '2026-12-28', '2026-12-25', '2027-01-05'],
        ['monthly 25–5 begun in December', 'monthly', { day: 25, endDay: 5 }, '2027-01-02', '2026-12-25', '2027-01-05'],
        ['monthly 31–28 ends on February’s last day', 'monthly', { day: 31, endDay: 28 }, '2026-02-10', '2026-01-31', '2026-02-28'],
        ['monthly 31–30 ends clamped in February', 'monthly', { day: 31, endDay: 30 }, '2026-02-10', '2026-01-31', '2026-02-28'],
        ['monthly 30–1 on its last day', 'monthly', { day: 30, endDay: 1 }, '2026-02-01', '2026-01-30', '2026-02-01'],
        ['quarterly md 3/25–5 begun last quarter', 'quarterly', { quarterMode: 'md', month: 3, day: 25, endDay: 5 }, '2026-04-02', '2026-03-25', '2026-04-05'],
        ['quarterly md 12/25–5 into the next year', 'quarterly', { quarterMode: 'md', month: 12, day: 25, endDay: 5 }, '2026-12-28', '2026-12-25', '2027-01-05'],
        ['yearly 12/25–1/5 begun last year', 'yearly', { month: 12, day: 25, endDay: 5 }, '2027-01-03', '2026-12-25', '2027-01-05'],
        ['yearly 12/25–1/5 ahead', 'yearly', { month: 12, day: 25, endDay: 5 }, '2026-12-01', '2026-12-25', '2027-01-05'],
        ['yearly 12/25–1/5 after it ended', 'yearly', { month: 12, day: 25, endDay: 5 }, '2027-01-06', '2027-12-25', '2028-01-05'],
        ['yearly 1/31–2/29 clamped in a common year', 'yearly', { month: 1, day: 31, endDay: 29 }, '2026-02-01', '2026-01-31', '2026-02-28'],
    ])('%s', (_name, kind, rule, today, remindYmd, endYmd) => {
        expect(nextOccurrence(kind, rule as RecurrenceRule, today)).toMatchObject({ remindYmd, endYmd });
    });

    it('labels the occurrence with the rule it used', () => {
        expect(nextOccurrence('yearly', { month: 12, day: 25, endDay: 5 }, '2026-12-01').ruleLabel).toBe(
            '每年 12/25–1/5',
        );
        expect(nextOccurrence('quarterly', {}, '2026-05-25', '2026-05-20')).toEqual({
            remindYmd: '2026-08-20',
            endYmd: null,
            ruleLabel: '每季 5/20',
        });
        expect(nextOccurrence('weekly', null, '2026-05-06', '2026-05-01')).toEqual({
            remindYmd: '2026-05-08',
            endYmd: null,
            ruleLabel: '每周五',
        });
    });

    it.each([
        ['no date at all: today', {}, undefined, '2026-05-06'],
        ['the target date', {}, '2026-09-01', '2026-09-01'],
        ['the rule’s date first', { date: '2026-07-01' }, '2026-09-01', '2026-07-01'],
    ])('once: %s', (_name, rule, targetDate, date) => {
        expect(nextOccurrence('once', rule, '2026-05-06', targetDate)).toEqual({
            remindYmd: date,
            endYmd: null,
            ruleLabel: date,
        });
    });

    it('lets a bad today through for every kind but once', () => {
        for (const kind of ['weekly', 'monthly', 'quarterly', 'yearly', 'decade']) {
            expect(() => nextOccurrence(kind, { day: 1 }, '2026/05/06')).toThrow('非法日期：2026/05/06');
        }
        expect(nextOccurrence('once', {}, 'whenever').remindYmd).toBe('whenever');
    });
});

describe('buildCountdownRule', () => {
    it.each([
        ['once', { date: '' }, '2026-05-06', { date: '2026-05-06' }, '2026-05-06'],
        ['once', { date: '2026-06-01' }, '2026-05-06', { date: '2026-06-01' }, '2026-06-01'],
        ['weekly', {}, '2026-05-06', { weekday: 1, endWeekday: null }, '2026-05-11'],
        ['weekly', { weekday: 5, endWeekday: 1 }, '2026-05-02', { weekday: 5, endWeekday: 1 }, '2026-05-01'],
        ['monthly', { day: 31 }, '2026-02-10', { day: 31, endDay: null }, '2026-02-28'],
        ['monthly', { day: 25, endDay: 5 }, '2026-05-03', { day: 25, endDay: 5 }, '2026-04-25'],
        ['quarterly', {}, '2026-05-10', { quarterMode: 'start', endDay: null }, '2026-07-01'],
        [
            'quarterly',
            { quarterMode: 'md', month: 2, day: 15 },
            '2026-05-10',
            { quarterMode: 'md', month: 2, day: 15, endDay: null },
            '2026-05-15',
        ],
        ['yearly', { month: 2, day: 29 }, '2026-01-10', { month: 2, day: 29, endDay: null }, '2026-02-28'],
        ['yearly', {}, '2026-01-10', { month: 1, day: 1, endDay: null }, '2027-01-01'],
    ] as const)('%s %j on %s', (kind, inputs, today, rule, targetDate) => {
        expect(buildCountdownRule(kind, inputs, today)).toEqual({ rule, targetDate });
    });

    it('refuses a bad today', () => {
        expect(() => buildCountdownRule('monthly', { day: 3 }, '06/05/2026')).toThrow('非法日期：06/05/2026');
    });
});
