// The date indexes of the holiday table, built once when the module loads. Registration
// checks every schedule, so a defect in the built-in table stops the page's code from loading
// instead of answering wrong days.
import { DAY_MS, ISO_DATE, isCalendarDay, utcMidnight } from './dateText';
import { holidaySchedules, type HolidaySchedule } from './holidaySchedules';

export interface CalendarDate {
    year: number;
    month: number;
    day: number;
    /** UTC midnight of the day. */
    timestamp: number;
}

export interface OfficialDayEntry {
    type: 'holiday' | 'adjusted-workday';
    isWorkday: boolean;
    holidayName: string;
    sourceUrl: string;
    schedule: HolidaySchedule;
}

export interface GuangxiDayEntry {
    holidayName: string;
    schedule: HolidaySchedule;
}

export interface HolidayIndexes {
    schedulesByYear: Map<number, HolidaySchedule>;
    officialDayIndex: Map<string, OfficialDayEntry>;
    guangxiDayOffIndex: Map<string, GuangxiDayEntry>;
    guangxiWorkdayIndex: Map<string, GuangxiDayEntry>;
}

/** The engine's strict reader: exactly YYYY-MM-DD naming a day that exists. */
export function parseCalendarDate(text: string): CalendarDate {
    const match = typeof text === 'string' ? ISO_DATE.exec(text) : null;
    const year = Number(match?.[1]);
    const month = Number(match?.[2]);
    const day = Number(match?.[3]);
    if (!match || !isCalendarDay(year, month, day)) {
        throw new TypeError(`invalid calendar date: ${String(text)}`);
    }
    return { year, month, day, timestamp: utcMidnight(year, month, day) };
}

function utcDateText(timestamp: number): string {
    return new Date(timestamp).toISOString().slice(0, 10);
}

function requireText(value: unknown, label: string): string {
    if (typeof value !== 'string' || value.trim() === '') {
        throw new TypeError(`${label} must be a non-empty string`);
    }
    return value;
}

function requireList(value: unknown, label: string): readonly unknown[] {
    if (!Array.isArray(value)) throw new TypeError(`${label} must be an array`);
    return value;
}

function record(value: unknown): Record<string, unknown> {
    return typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : {};
}

export function createHolidayIndexes(): HolidayIndexes {
    return {
        schedulesByYear: new Map(),
        officialDayIndex: new Map(),
        guangxiDayOffIndex: new Map(),
        guangxiWorkdayIndex: new Map(),
    };
}

/** Checks one schedule and enters its days; a failure leaves what was entered before it. */
export function registerHolidaySchedule(schedule: HolidaySchedule, into: HolidayIndexes): void {
    const { year } = schedule;
    if (!Number.isInteger(year)) throw new TypeError('schedule year must be an integer');
    if (into.schedulesByYear.has(year)) throw new TypeError(`duplicate schedule year: ${year}`);

    const source = record(schedule.source);
    requireText(source.title, 'schedule source title');
    requireText(source.documentNumber, 'schedule document number');
    parseCalendarDate(source.publishedAt as string);
    const scheduleUrl = requireText(source.url, 'schedule source URL');
    into.schedulesByYear.set(year, schedule);

    const official = into.officialDayIndex;
    const ownUrl = (value: unknown) =>
        typeof value === 'string' && value.trim() !== '' ? value : scheduleUrl;

    for (const item of requireList(schedule.holidays, 'schedule holidays')) {
        const holiday = record(item);
        const name = requireText(holiday.name, 'holiday name');
        const start = parseCalendarDate(holiday.start as string);
        const end = parseCalendarDate(holiday.end as string);
        if (Math.abs(start.year - year) > 1 || Math.abs(end.year - year) > 1) {
            throw new TypeError(`holiday is too far from ${year}`);
        }
        if (end.timestamp < start.timestamp) {
            throw new TypeError(`holiday starts after it ends: ${name}`);
        }
        const sourceUrl = ownUrl(holiday.sourceUrl);
        for (let t = start.timestamp; t <= end.timestamp; t += DAY_MS) {
            const date = utcDateText(t);
            if (official.has(date)) throw new TypeError(`conflicting schedule entry: ${date}`);
            official.set(date, {
                type: 'holiday',
                isWorkday: false,
                holidayName: name,
                sourceUrl,
                schedule,
            });
        }
    }

    for (const item of requireList(schedule.adjustedWorkdays, 'schedule adjustedWorkdays')) {
        const workday = record(item);
        const related = requireText(workday.relatedHoliday, 'adjusted workday related holiday');
        const date = parseCalendarDate(workday.date as string);
        if (Math.abs(date.year - year) > 1) {
            throw new TypeError(`adjusted workday is too far from ${year}`);
        }
        const key = workday.date as string;
        if (official.has(key)) throw new TypeError(`conflicting schedule entry: ${key}`);
        official.set(key, {
            type: 'adjusted-workday',
            isWorkday: true,
            holidayName: related,
            sourceUrl: ownUrl(workday.sourceUrl),
            schedule,
        });
    }

    const guangxi = record(schedule.guangxiSanyuesan);
    const holidayName = requireText(guangxi.name, 'Guangxi Sanyuesan name');
    if (!Array.isArray(guangxi.daysOff)) {
        throw new TypeError('Guangxi Sanyuesan daysOff must be an array');
    }
    if (!Array.isArray(guangxi.adjustedWorkdays)) {
        throw new TypeError('Guangxi Sanyuesan adjustedWorkdays must be an array');
    }
    for (const text of guangxi.daysOff as unknown[]) {
        const date = parseCalendarDate(text as string);
        if (date.year !== year) {
            throw new TypeError(`Guangxi Sanyuesan day off must be within ${year}`);
        }
        const key = text as string;
        if (into.guangxiDayOffIndex.has(key)) {
            throw new TypeError(`duplicate Guangxi Sanyuesan day off: ${key}`);
        }
        into.guangxiDayOffIndex.set(key, { holidayName, schedule });
    }
    for (const text of guangxi.adjustedWorkdays as unknown[]) {
        const date = parseCalendarDate(text as string);
        if (date.year !== year) {
            throw new TypeError(`Guangxi Sanyuesan adjusted workday must be within ${year}`);
        }
        const key = text as string;
        if (into.guangxiDayOffIndex.has(key) || into.guangxiWorkdayIndex.has(key)) {
            throw new TypeError(`conflicting Guangxi Sanyuesan entry: ${key}`);
        }
        into.guangxiWorkdayIndex.set(key, { holidayName, schedule });
    }
    // Guangxi days are not checked against the national ones: 2017-04-01 is both. No span
    // between the Guangxi days is kept, so national days inside one keep their entries.
}

const builtIn = createHolidayIndexes();
for (const schedule of holidaySchedules) registerHolidaySchedule(schedule, builtIn);

export const schedulesByYear: ReadonlyMap<number, HolidaySchedule> = builtIn.schedulesByYear;
export const officialDayIndex: ReadonlyMap<string, OfficialDayEntry> = builtIn.officialDayIndex;
export const guangxiDayOffIndex: ReadonlyMap<string, GuangxiDayEntry> =
    builtIn.guangxiDayOffIndex;
export const guangxiWorkdayIndex: ReadonlyMap<string, GuangxiDayEntry> =
    builtIn.guangxiWorkdayIndex;
