// Local calendar dates held as YYYY-MM-DD text. Day arithmetic builds local dates from
// year, month and day (never local midnight plus 24 hours, which slips on daylight-saving
// days); day differences use UTC midnights, where every day is 24 hours long.
import { formatIsoDate } from '../../core/work/dates';

export interface DateParts {
    year: number;
    month: number;
    day: number;
}

/** Four-digit year, two-digit month and day. */
export const ISO_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;
export const DAY_MS = 86_400_000;

/** Reads YYYY-MM-DD; the day is checked against 1..31 only, not against the month's length. */
export function parseIsoDate(text: string): DateParts {
    const match = typeof text === 'string' ? ISO_DATE.exec(text.trim()) : null;
    const fail = () => new Error(`非法日期：${String(text)}`);
    if (!match) throw fail();
    const year = Number(match[1]);
    const month = Number(match[2]);
    const day = Number(match[3]);
    if (month < 1 || month > 12 || day < 1 || day > 31) throw fail();
    return { year, month, day };
}

/** Local midnight of the day; the full year is set so that years below 100 stay as they are. */
export function localDate(year: number, month: number, day: number): Date {
    const date = new Date(2000, 0, 1);
    date.setFullYear(year, month - 1, day);
    return date;
}

/** UTC midnight of the day in milliseconds, years below 100 included. */
export function utcMidnight(year: number, month: number, day: number): number {
    if (year >= 100) return Date.UTC(year, month - 1, day);
    const date = new Date(0);
    date.setUTCFullYear(year, month - 1, day);
    return date.getTime();
}

/** Days of the month in the proleptic Gregorian calendar, as Date counts them. */
export function daysInMonth(year: number, month: number): number {
    if (month === 2) {
        const leap = (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
        return leap ? 29 : 28;
    }
    return month === 4 || month === 6 || month === 9 || month === 11 ? 30 : 31;
}

/** True when the three integers name a day that exists (no 31 June, no 29 February 2026). */
export function isCalendarDay(year: number, month: number, day: number): boolean {
    return (
        Number.isInteger(year) &&
        Number.isInteger(month) &&
        Number.isInteger(day) &&
        month >= 1 &&
        month <= 12 &&
        day >= 1 &&
        day <= daysInMonth(year, month)
    );
}

export function dayDiff(a: string, b: string): number {
    const from = parseIsoDate(a);
    const to = parseIsoDate(b);
    const ms =
        utcMidnight(to.year, to.month, to.day) - utcMidnight(from.year, from.month, from.day);
    return Math.round(ms / DAY_MS);
}

export function addDays(date: string, n: number): string {
    const { year, month, day } = parseIsoDate(date);
    const moved = localDate(year, month, day + n);
    return formatIsoDate({
        year: moved.getFullYear(),
        month: moved.getMonth() + 1,
        day: moved.getDate(),
    });
}

/** ISO weekday from the local weekday (0 Sunday .. 6 Saturday). */
export function isoFromWeekday(weekday: number): number {
    return weekday === 0 ? 7 : weekday;
}

export function isoWeekdayOf(date: string): number {
    const { year, month, day } = parseIsoDate(date);
    return isoFromWeekday(localDate(year, month, day).getDay());
}

export function nextWeekdayOnOrAfter(date: string, isoWeekday: number): string {
    let current = date;
    for (let i = 0; i < 8; i++) {
        if (isoWeekdayOf(current) === isoWeekday) return current;
        current = addDays(current, 1);
    }
    return date;
}

export function clampDay(year: number, month: number, day: number): number {
    return Math.min(Math.max(1, day), daysInMonth(year, month));
}

export function toIntegerOr(value: unknown, fallback: number): number {
    const n = typeof value === 'symbol' ? Number.NaN : Number(value);
    // "+ 0" turns the -0 of Math.trunc(-0.5) into 0.
    return Number.isFinite(n) ? Math.trunc(n) + 0 : fallback;
}

export function quarterBoundary(year: number, quarter: number, which: 'start' | 'end'): string {
    if (!Number.isInteger(quarter) || quarter < 1 || quarter > 4) {
        throw new RangeError(`invalid quarter: ${String(quarter)}`);
    }
    const first = (quarter - 1) * 3 + 1;
    if (which === 'start') return formatIsoDate({ year, month: first, day: 1 });
    return formatIsoDate({ year, month: first + 2, day: daysInMonth(year, first + 2) });
}
