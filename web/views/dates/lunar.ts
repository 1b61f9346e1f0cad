// The lunar line of the calendar: lunar month and day, and solar terms. Only these calls of
// the lunar library are used; its festivals and holidays are not (the holiday table is ours).
import { Solar } from 'lunar-javascript';
import { formatIsoDate, splitLocalDate } from '../../core/work/dates';
import { isCalendarDay, localDate } from './dateText';
import { weekdayChars } from './labels';

export interface LunarDayInfo {
    solarDate: string;
    /** 0 Sunday .. 6 Saturday. */
    weekday: number;
    weekdayText: string;
    lunarText: string;
    jieQi: string | null;
    nextJieQi: string | null;
    nextJieQiDate: string | null;
}

/** Calls the method when the object has it; a missing object or method gives undefined. */
function call(target: unknown, method: string, ...args: unknown[]): unknown {
    if (target === null || (typeof target !== 'object' && typeof target !== 'function')) {
        return undefined;
    }
    const fn = (target as Record<string, unknown>)[method];
    return typeof fn === 'function' ? fn.apply(target, args) : undefined;
}

function text(value: unknown): string {
    return typeof value === 'string' ? value : '';
}

function textOrNull(value: unknown): string | null {
    const trimmed = text(value).trim();
    return trimmed === '' ? null : trimmed;
}

export function lunarDayInfo(year: number, month: number, day: number): LunarDayInfo {
    const solarDate = formatIsoDate({ year, month, day });
    // The library quietly normalises 2026-02-30 and 2026.5, so a wrong day would get a wrong
    // lunar line instead of an error.
    if (!isCalendarDay(year, month, day)) {
        throw new TypeError(`invalid calendar date: ${solarDate}`);
    }
    const lunar = call(call(Solar, 'fromYmd', year, month, day), 'getLunar');
    const weekday = localDate(year, month, day).getDay();
    // Terms are compared by whole days, so a term falling today is not the next one.
    const next = call(lunar, 'getNextJieQi', true);
    const monthName = text(call(lunar, 'getMonthInChinese'));
    const dayName = text(call(lunar, 'getDayInChinese'));
    return {
        solarDate,
        weekday,
        weekdayText: `星期${weekdayChars[weekday]}`,
        lunarText: `${monthName}月${dayName}`,
        jieQi: textOrNull(call(lunar, 'getJieQi')),
        nextJieQi: textOrNull(call(next, 'getName')),
        nextJieQiDate: textOrNull(call(call(next, 'getSolar'), 'toYmd')),
    };
}

export function todayLunarInfo(at: Date = new Date()): LunarDayInfo {
    const { year, month, day } = splitLocalDate(at);
    return lunarDayInfo(year, month, day);
}
