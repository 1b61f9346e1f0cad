// Label tables of reminders. Their order is the order of the editor's chips.

export type RecurrenceKind = 'once' | 'weekly' | 'monthly' | 'quarterly' | 'yearly';
export type CountdownCategory = 'work' | 'personal' | 'business';
export type QuarterMode = 'start' | 'end' | 'md';

/** By local weekday, 0 Sunday .. 6 Saturday. */
export const weekdayChars: readonly string[] = Object.freeze([
    '日',
    '一',
    '二',
    '三',
    '四',
    '五',
    '六',
]);

export const countdownCategoryLabels: Readonly<Record<CountdownCategory, string>> = Object.freeze({
    work: '工作',
    personal: '个人',
    business: '商务',
});

export const recurrenceLabels: Readonly<Record<RecurrenceKind, string>> = Object.freeze({
    once: '一次性',
    weekly: '每周',
    monthly: '每月',
    quarterly: '每季',
    yearly: '每年',
});

/** By ISO weekday, 1 Monday .. 7 Sunday. */
export const weekdayLabels: Readonly<Record<number, string>> = Object.freeze({
    1: '周一',
    2: '周二',
    3: '周三',
    4: '周四',
    5: '周五',
    6: '周六',
    7: '周日',
});

export const quarterModeLabels: Readonly<Record<QuarterMode, string>> = Object.freeze({
    start: '季初',
    end: '季末',
    md: '指定月日',
});
