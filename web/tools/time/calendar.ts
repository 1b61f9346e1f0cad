// Calendar-date arithmetic of the date tools. Dates are counted as calendar days (UTC midnights,
// where every day has 24 hours), so a daylight-saving change cannot move a day.
import { formatIsoDate } from '../../core/work/dates';
import { DAY_MS, isCalendarDay, parseIsoDate, utcMidnight, type DateParts } from '../../views/dates/dateText';

/** The date of YYYY-MM-DD text when that day exists, else null. */
export function readCalendarDate(text: string): DateParts | null {
    let parts: DateParts;
    try {
        parts = parseIsoDate(text);
    } catch {
        return null;
    }
    return isCalendarDay(parts.year, parts.month, parts.day) ? parts : null;
}

export const dayNumber = (date: DateParts) => Math.round(utcMidnight(date.year, date.month, date.day) / DAY_MS);

export function dateOfDayNumber(dayNumber: number): DateParts {
    const date = new Date(dayNumber * DAY_MS);
    return { year: date.getUTCFullYear(), month: date.getUTCMonth() + 1, day: date.getUTCDate() };
}

/** 0 Sunday … 6 Saturday. */
export const weekdayOf = (date: DateParts) => new Date(dayNumber(date) * DAY_MS).getUTCDay();

const BAD_DATE = '日期不对';

/** "相差 N 天（约 W 周）". */
export function describeDateGap(start: string, end: string): string {
    const from = readCalendarDate(start);
    const to = readCalendarDate(end);
    if (!from || !to) return BAD_DATE;
    const days = dayNumber(to) - dayNumber(from);
    return `相差 ${days} 天（约 ${(days / 7).toFixed(1)} 周）`;
}

/** The date `days` calendar days after (before, when negative) the given one. */
export function shiftDate(date: string, days: number): string {
    const from = readCalendarDate(date);
    if (!from || !Number.isFinite(days)) return BAD_DATE;
    const moved = dayNumber(from) + Math.trunc(days);
    const result = dateOfDayNumber(moved);
    return Number.isFinite(result.year) ? formatIsoDate(result) : BAD_DATE;
}

/** ISO 8601 week (Monday first; week 1 holds the year's first Thursday) and calendar quarter. */
export function isoWeekOf(date: DateParts): { weekYear: number; week: number } {
    const day = dayNumber(date);
    const isoWeekday = ((weekdayOf(date) + 6) % 7) + 1;
    const thursday = dateOfDayNumber(day - isoWeekday + 4);
    const firstOfYear = dayNumber({ year: thursday.year, month: 1, day: 1 });
    return { weekYear: thursday.year, week: Math.floor((day - isoWeekday + 4 - firstOfYear) / 7) + 1 };
}

export function describeWeekQuarter(text: string): string {
    const date = readCalendarDate(text);
    if (!date) return BAD_DATE;
    const { weekYear, week } = isoWeekOf(date);
    return `${weekYear} 年第 ${week} 周，第 ${Math.ceil(date.month / 3)} 季度`;
}
