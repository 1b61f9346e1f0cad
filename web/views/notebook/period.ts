import { formatIsoDate, splitLocalDate } from '../../core/work/dates';
import { dayDiff } from '../dates';

export interface PeriodInfo {
    isoYear: number;
    isoWeek: number;
    quarter: number;
    dayOfQuarter: number;
    daysInQuarter: number;
    /** 0..1 */
    quarterProgress: number;
}

const DAY_MS = 86_400_000;

/** The ISO 8601 week of a day: weeks start on Monday, week 1 holds the year's first Thursday. */
export function isoWeekOf(year: number, month: number, day: number): { isoYear: number; isoWeek: number } {
    const date = new Date(Date.UTC(2000, 0, 1));
    date.setUTCFullYear(year, month - 1, day);
    const weekday = date.getUTCDay() || 7;
    date.setUTCDate(date.getUTCDate() + 4 - weekday);
    const isoYear = date.getUTCFullYear();
    const januaryFirst = new Date(Date.UTC(2000, 0, 1));
    januaryFirst.setUTCFullYear(isoYear, 0, 1);
    const days = Math.round((date.getTime() - januaryFirst.getTime()) / DAY_MS);
    return { isoYear, isoWeek: Math.ceil((days + 1) / 7) };
}

/** First and last day of a quarter as date text. */
export function quarterRange(year: number, quarter: number): { start: string; end: string } {
    const first = (quarter - 1) * 3 + 1;
    const last = first + 2;
    const lastDay = new Date(Date.UTC(2000, 0, 1));
    lastDay.setUTCFullYear(year, last, 0);
    return {
        start: formatIsoDate({ year, month: first, day: 1 }),
        end: formatIsoDate({ year, month: last, day: lastDay.getUTCDate() }),
    };
}

/** The week and the quarter's progress at a point in time, by the local calendar. */
export function periodInfo(time: Date = new Date()): PeriodInfo {
    const { year, month, day } = splitLocalDate(time);
    const { isoYear, isoWeek } = isoWeekOf(year, month, day);
    const quarter = Math.ceil(month / 3);
    const { start, end } = quarterRange(year, quarter);
    const dayOfQuarter = dayDiff(start, formatIsoDate({ year, month, day })) + 1;
    const daysInQuarter = dayDiff(start, end) + 1;
    return {
        isoYear,
        isoWeek,
        quarter,
        dayOfQuarter,
        daysInQuarter,
        quarterProgress: daysInQuarter > 0 ? dayOfQuarter / daysInQuarter : 0,
    };
}
