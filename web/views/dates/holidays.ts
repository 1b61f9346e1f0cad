// China's holiday and workday engine over the built-in table: what kind of day a date is,
// the holidays of a year, the calendar's holiday summary, and workday counting.
import { formatIsoDate } from '../../core/work/dates';
import { addDays, DAY_MS, dayDiff, ISO_DATE, localDate, parseIsoDate } from './dateText';
import {
    guangxiDayOffIndex,
    guangxiWorkdayIndex,
    officialDayIndex,
    parseCalendarDate,
    schedulesByYear,
} from './holidayIndex';

export interface ClassifyDayOptions {
    /** Throw ScheduleNotFoundError for a year without a published schedule. */
    requireOfficialSchedule?: boolean;
    /** Let Guangxi's 三月三 days off and adjusted workdays decide their dates. */
    enableGuangxiSanyuesan?: boolean;
}

export type DayType = 'holiday' | 'adjusted-workday' | 'regular-workday' | 'weekend';

export interface DayInfo {
    /** The local date, YYYY-MM-DD. */
    date: string;
    isWorkday: boolean;
    type: DayType;
    holidayName: string | null;
    scheduleYear: number | null;
    scheduleStatus: 'official' | 'weekday-fallback';
    sourceUrl: string | null;
}

export class ScheduleNotFoundError extends Error {
    readonly year: number;

    constructor(year: number) {
        super(`official workday schedule is not available for ${year}`);
        this.name = 'ScheduleNotFoundError';
        this.year = year;
    }
}

export interface HolidayRun {
    name: string;
    start: string;
    end: string;
}

export interface TransferDay {
    date: string;
    relatedHoliday: string;
}

export interface HolidayOverview {
    asOf: string;
    scheduleOfficial: boolean;
    scheduleNote: string | null;
    nextHoliday: HolidayRun | null;
    daysUntilNext: number | null;
    isTransferWorkdayToday: boolean;
    todayLabel: string | null;
    remainingHolidays: HolidayRun[];
    upcomingTransfers: TransferDay[];
}

const BAD_DATE = 'date must be a valid Date object or date string';
const NTH_WORKDAY_LIMIT = 8000;
const UPCOMING_TRANSFERS = 6;

function isDateObject(value: unknown): value is Date {
    return Object.prototype.toString.call(value) === '[object Date]';
}

/** The date argument of classifyDay as a point in time: date text becomes local midnight. */
export function toLocalDate(date: Date | string): Date {
    if (isDateObject(date)) {
        if (Number.isNaN(date.getTime())) throw new TypeError(BAD_DATE);
        return date;
    }
    if (typeof date !== 'string' || date.trim() === '') throw new TypeError(BAD_DATE);
    const text = date.trim();
    if (ISO_DATE.test(text)) {
        const { year, month, day } = parseCalendarDate(text);
        return localDate(year, month, day);
    }
    const parsed = new Date(text);
    if (Number.isNaN(parsed.getTime())) throw new TypeError(BAD_DATE);
    return parsed;
}

interface LocalDay {
    key: string;
    year: number;
    /** 0 Sunday .. 6 Saturday. */
    weekday: number;
}

/** The local day of the argument: its date text, year and weekday. */
function resolveDay(date: Date | string): LocalDay {
    // Date text names its local day directly; going through a Date would only find it again.
    if (typeof date === 'string') {
        const text = date.trim();
        if (ISO_DATE.test(text)) {
            const { year, timestamp } = parseCalendarDate(text);
            // 1970-01-01 was a Thursday.
            const weekday = (((Math.floor(timestamp / DAY_MS) + 4) % 7) + 7) % 7;
            return { key: text, year, weekday };
        }
    }
    const local = toLocalDate(date);
    const year = local.getFullYear();
    const key = formatIsoDate({ year, month: local.getMonth() + 1, day: local.getDate() });
    return {
        key: year >= 0 && year < 1000 ? key.padStart(10, '0') : key,
        year,
        weekday: local.getDay(),
    };
}

function readOptions(options: unknown): Required<ClassifyDayOptions> {
    if (options === undefined) {
        return { requireOfficialSchedule: false, enableGuangxiSanyuesan: false };
    }
    const isObject = typeof options === 'object' && options !== null;
    const prototype: unknown = isObject ? Object.getPrototypeOf(options) : undefined;
    if (!isObject || (prototype !== Object.prototype && prototype !== null)) {
        throw new TypeError('options must be an object');
    }
    const { requireOfficialSchedule, enableGuangxiSanyuesan } = options as ClassifyDayOptions;
    for (const [name, value] of [
        ['requireOfficialSchedule', requireOfficialSchedule],
        ['enableGuangxiSanyuesan', enableGuangxiSanyuesan],
    ] as const) {
        if (value !== undefined && typeof value !== 'boolean') {
            throw new TypeError(`${name} must be a boolean`);
        }
    }
    return {
        requireOfficialSchedule: requireOfficialSchedule ?? false,
        enableGuangxiSanyuesan: enableGuangxiSanyuesan ?? false,
    };
}

export function classifyDay(date: Date | string, options?: ClassifyDayOptions): DayInfo {
    const day = resolveDay(date);
    const { requireOfficialSchedule, enableGuangxiSanyuesan } = readOptions(options);
    const schedule = schedulesByYear.get(day.year);
    if (!schedule && requireOfficialSchedule) throw new ScheduleNotFoundError(day.year);

    if (enableGuangxiSanyuesan) {
        // Guangxi lists only the days it changes; every other date keeps its national entry.
        const workday = guangxiWorkdayIndex.get(day.key);
        const dayOff = workday ? undefined : guangxiDayOffIndex.get(day.key);
        const guangxi = workday ?? dayOff;
        if (guangxi) {
            return {
                date: day.key,
                isWorkday: workday !== undefined,
                type: workday ? 'adjusted-workday' : 'holiday',
                holidayName: guangxi.holidayName,
                scheduleYear: guangxi.schedule.year,
                scheduleStatus: 'official',
                sourceUrl: null,
            };
        }
    }

    const entry = officialDayIndex.get(day.key);
    if (entry) {
        return {
            date: day.key,
            isWorkday: entry.isWorkday,
            type: entry.type,
            holidayName: entry.holidayName,
            scheduleYear: entry.schedule.year,
            scheduleStatus: 'official',
            sourceUrl: entry.sourceUrl,
        };
    }

    const weekday = day.weekday >= 1 && day.weekday <= 5;
    return {
        date: day.key,
        isWorkday: weekday,
        type: weekday ? 'regular-workday' : 'weekend',
        holidayName: null,
        scheduleYear: schedule ? schedule.year : null,
        scheduleStatus: schedule ? 'official' : 'weekday-fallback',
        sourceUrl: schedule ? schedule.source.url : null,
    };
}

export function isWorkday(date: string): boolean {
    const { year, month, day } = parseIsoDate(date);
    if (!schedulesByYear.has(year)) {
        const weekday = localDate(year, month, day).getDay();
        return weekday >= 1 && weekday <= 5;
    }
    return classifyDay(date).isWorkday;
}

/** Whether the built-in table has the year's notice (2014 to 2026). */
export function hasOfficialSchedule(year: number | string): boolean {
    const text = `${year}-06-15`;
    // Only four-digit years: anything else would reach the platform's lenient date parser.
    parseCalendarDate(text);
    return classifyDay(text).scheduleStatus === 'official';
}

/** The year's holidays (periods across the turn of the year cut there) and adjusted workdays. */
export function holidaysOfYear(year: number): { holidays: HolidayRun[]; transfers: TransferDay[] } {
    if (!Number.isInteger(year)) throw new TypeError('year must be an integer');
    const holidays: HolidayRun[] = [];
    const transfers: TransferDay[] = [];
    let open: HolidayRun | null = null;
    for (let i = 1; ; i++) {
        const local = localDate(year, 1, i);
        if (local.getFullYear() !== year) break;
        const info = classifyDay(local);
        if (info.type === 'adjusted-workday') {
            transfers.push({ date: info.date, relatedHoliday: info.holidayName || '调休' });
        }
        if (info.type === 'holiday' && info.holidayName) {
            if (open && open.name === info.holidayName) {
                open.end = info.date;
                continue;
            }
            open = { name: info.holidayName, start: info.date, end: info.date };
            holidays.push(open);
        } else {
            open = null;
        }
    }
    return { holidays, transfers };
}

/** The calendar's holiday card as of today; only the current year's schedule is looked at. */
export function holidayOverview(today: string): HolidayOverview {
    const { year } = parseIsoDate(today);
    const asOf = today.trim();
    if (!schedulesByYear.has(year)) {
        return {
            asOf,
            scheduleOfficial: false,
            scheduleNote: `${year}年安排未收录`,
            nextHoliday: null,
            daysUntilNext: null,
            isTransferWorkdayToday: false,
            todayLabel: null,
            remainingHolidays: [],
            upcomingTransfers: [],
        };
    }
    const { holidays, transfers } = holidaysOfYear(year);
    const info = classifyDay(asOf);
    let todayLabel: string | null = null;
    if (info.type === 'holiday' && info.holidayName) todayLabel = info.holidayName;
    if (info.type === 'adjusted-workday') {
        todayLabel = info.holidayName ? `${info.holidayName}补班` : '调休上班';
    }
    const remainingHolidays = holidays.filter((run) => run.end >= asOf);
    const nextHoliday = remainingHolidays[0] ?? null;
    return {
        asOf,
        scheduleOfficial: true,
        scheduleNote: null,
        nextHoliday,
        daysUntilNext: nextHoliday
            ? nextHoliday.start <= asOf
                ? 0
                : dayDiff(asOf, nextHoliday.start)
            : null,
        isTransferWorkdayToday: info.type === 'adjusted-workday',
        todayLabel,
        remainingHolidays,
        upcomingTransfers: transfers
            .filter((transfer) => transfer.date >= asOf)
            .slice(0, UPCOMING_TRANSFERS),
    };
}

/** Workdays after a up to and including b; negative when b is before a. */
export function workdaysBetween(a: string, b: string): number {
    const span = dayDiff(a, b);
    const step = span > 0 ? 1 : -1;
    let count = 0;
    let current = a;
    for (let i = 0; i < Math.abs(span); i++) {
        current = addDays(current, step);
        if (isWorkday(current)) count += step;
    }
    return count;
}

/** The n-th workday after start (start itself not counted), within 8,000 days. */
export function nthWorkdayAfter(start: string, n: number): string | null {
    if (typeof n !== 'number' || !Number.isFinite(n) || Math.floor(n) < 1) return null;
    const wanted = Math.floor(n);
    let count = 0;
    let current = start;
    for (let i = 0; i < NTH_WORKDAY_LIMIT; i++) {
        current = addDays(current, 1);
        if (isWorkday(current) && ++count === wanted) return current;
    }
    return null;
}
