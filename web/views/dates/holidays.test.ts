import { describe, expect, it } from 'vitest';
import { schedulesByYear } from './holidayIndex';
import {
    classifyDay,
    hasOfficialSchedule,
    holidayOverview,
    holidaysOfYear,
    isWorkday,
    nthWorkdayAfter,
    ScheduleNotFoundError,
    toLocalDate,
    workdaysBetween,
    type ClassifyDayOptions,
} from './holidays';

const urlOf = (year: number) => schedulesByYear.get(year)!.source.url;
const BAD_DATE = 'date must be a valid Date object or date string';
const GUANGXI = { enableGuangxiSanyuesan: true };

describe('classifyDay', () => {
    it.each([
        ['a national holiday', '2026-10-01', undefined, { type: 'holiday', isWorkday: false, holidayName: '国庆节', scheduleYear: 2026, sourceUrl: urlOf(2026) }],
        ['an adjusted working Saturday', '2026-02-14', undefined, { type: 'adjusted-workday', isWorkday: true, holidayName: '春节', scheduleYear: 2026 }],
        ['a day owned by the next year’s schedule', '2016-12-31', undefined, { type: 'holiday', holidayName: '元旦', scheduleYear: 2017, sourceUrl: urlOf(2017) }],
        ['an adjusted workday owned by the next year', '2018-12-29', undefined, { type: 'adjusted-workday', holidayName: '元旦', scheduleYear: 2019 }],
        ['a regular workday of a covered year', '2026-06-15', undefined, { type: 'regular-workday', isWorkday: true, holidayName: null, scheduleYear: 2026, scheduleStatus: 'official', sourceUrl: urlOf(2026) }],
        ['a weekend day of a covered year', '2026-06-13', undefined, { type: 'weekend', isWorkday: false, scheduleYear: 2026, scheduleStatus: 'official' }],
        ['a weekend day without a schedule', '2030-06-15', undefined, { type: 'weekend', isWorkday: false, holidayName: null, scheduleYear: null, scheduleStatus: 'weekday-fallback', sourceUrl: null }],
        ['元旦 of a year without a schedule', '2027-01-01', undefined, { type: 'regular-workday', isWorkday: true, scheduleStatus: 'weekday-fallback' }],
        ['a covered year with the schedule required', '2026-06-15', { requireOfficialSchedule: true }, { type: 'regular-workday' }],
        ['trimmed text', ' 2026-10-01 ', undefined, { date: '2026-10-01', type: 'holiday' }],
        ['an ISO date-time becomes its local day', '2026-10-01T23:30:00', undefined, { date: '2026-10-01', type: 'holiday' }],
        ['a local moment just after midnight', new Date(2026, 9, 1, 0, 30), undefined, { date: '2026-10-01', type: 'holiday' }],
        ['a local moment late in the day', new Date(2026, 8, 30, 23, 30), undefined, { date: '2026-09-30', type: 'regular-workday' }],
        ['a daylight-saving day', new Date(2026, 10, 1, 23, 59), undefined, { date: '2026-11-01', type: 'weekend' }],
        ['a year below 1000', '0999-06-15', undefined, { date: '0999-06-15', scheduleStatus: 'weekday-fallback' }],
    ] as const)('%s', (_name, date, options, expected) => {
        expect(classifyDay(date, options)).toMatchObject(expected);
    });

    it('answers a date text with its own key', () => {
        expect(classifyDay('2026-10-01').date).toBe('2026-10-01');
        expect(classifyDay(new Date(2026, 9, 1, 12)).date).toBe('2026-10-01');
    });

    it('takes the notice of a changed period for its days', () => {
        const victory = classifyDay('2015-09-03');
        expect(victory).toMatchObject({ holidayName: '抗战胜利纪念日', scheduleYear: 2015 });
        expect(victory.sourceUrl).toMatch(/^https:\/\//);
        expect(victory.sourceUrl).not.toBe(urlOf(2015));
        expect(classifyDay('2015-09-06').sourceUrl).toBe(victory.sourceUrl);
        expect(classifyDay('2015-10-01').sourceUrl).toBe(urlOf(2015));
    });

    it.each([
        ['2026-02-30', undefined, 'invalid calendar date: 2026-02-30'],
        ['2026-13-01', undefined, 'invalid calendar date: 2026-13-01'],
        ['', undefined, BAD_DATE],
        ['   ', undefined, BAD_DATE],
        ['garbage', undefined, BAD_DATE],
        [20261001, undefined, BAD_DATE],
        [null, undefined, BAD_DATE],
        [new Date(Number.NaN), undefined, BAD_DATE],
        ['2026-10-01', [], 'options must be an object'],
        ['2026-10-01', null, 'options must be an object'],
        ['2026-10-01', 'yes', 'options must be an object'],
        ['2026-10-01', new Date(), 'options must be an object'],
        ['2026-10-01', { requireOfficialSchedule: 'yes' }, 'requireOfficialSchedule must be a boolean'],
        ['2026-10-01', { enableGuangxiSanyuesan: 1 }, 'enableGuangxiSanyuesan must be a boolean'],
        ['2026-10-01', { enableGuangxiSanyuesan: 1, requireOfficialSchedule: null }, 'requireOfficialSchedule must be a boolean'],
        ['garbage', [], BAD_DATE],
    ])('%j with options %j throws %s', (date, options, message) => {
        const call = () => classifyDay(date as string, options as ClassifyDayOptions);
        expect(call).toThrow(TypeError);
        expect(call).toThrow(new TypeError(message));
    });

    it('throws ScheduleNotFoundError only when a schedule is required', () => {
        let error: unknown;
        try {
            classifyDay('2030-01-01', { requireOfficialSchedule: true });
        } catch (caught) {
            error = caught;
        }
        expect(error).toBeInstanceOf(ScheduleNotFoundError);
        expect(error).toBeInstanceOf(Error);
        expect(error).toMatchObject({
            name: 'ScheduleNotFoundError',
            year: 2030,
            message: 'official workday schedule is not available for 2030',
        });
        expect(classifyDay('2030-01-01', { requireOfficialSchedule: false }).scheduleStatus).toBe(
            'weekday-fallback',
        );
    });

    it.each([
        ['a Guangxi day off', '2026-04-17', { type: 'holiday', isWorkday: false, holidayName: '广西三月三', scheduleYear: 2026, scheduleStatus: 'official', sourceUrl: null }, { type: 'regular-workday' }],
        ['a Guangxi adjusted Sunday', '2018-04-15', { type: 'adjusted-workday', isWorkday: true, holidayName: '广西三月三', scheduleYear: 2018, sourceUrl: null }, { type: 'weekend' }],
        ['a Guangxi day off on a national adjusted workday', '2017-04-01', { type: 'holiday', holidayName: '广西三月三' }, { type: 'adjusted-workday', holidayName: '清明节' }],
        // Days between Guangxi dates keep their national entries.
        ['national 清明节 between Guangxi days', '2017-04-04', { type: 'holiday', holidayName: '清明节' }, { type: 'holiday', holidayName: '清明节' }],
        ['national 清明节 between Guangxi days', '2019-04-05', { type: 'holiday', holidayName: '清明节' }, { type: 'holiday', holidayName: '清明节' }],
        ['national 清明节 between Guangxi days', '2022-04-04', { type: 'holiday', holidayName: '清明节' }, { type: 'holiday', holidayName: '清明节' }],
        ['a weekday between Guangxi days', '2017-04-05', { type: 'regular-workday' }, { type: 'regular-workday' }],
    ] as const)('%s %s with and without the Guangxi option', (_name, date, withOption, without) => {
        expect(classifyDay(date, GUANGXI)).toMatchObject(withOption);
        expect(classifyDay(date)).toMatchObject(without);
    });
});

describe('toLocalDate', () => {
    it('turns date text into local midnight and keeps a moment unchanged', () => {
        const moment = new Date(2026, 4, 1, 15, 30);
        expect(toLocalDate(moment)).toBe(moment);
        expect(toLocalDate('2026-05-01').getTime()).toBe(new Date(2026, 4, 1).getTime());
        expect(toLocalDate('0099-05-01').getFullYear()).toBe(99);
    });
});

describe('hasOfficialSchedule', () => {
    it.each([
        [2013, false],
        [2014, true],
        [2020, true],
        [2026, true],
        [2027, false],
        ['2020', true],
    ])('%s → %s', (year, expected) => {
        expect(hasOfficialSchedule(year)).toBe(expected);
    });

    it.each([123, 20261, 2026.5])('refuses the year %s', (year) => {
        expect(() => hasOfficialSchedule(year)).toThrow(new TypeError(`invalid calendar date: ${year}-06-15`));
    });
});

describe('isWorkday', () => {
    it.each([
        ['2026-02-14', true],
        ['2026-10-08', true],
        ['2030-01-01', true],
        ['2030-01-05', false],
        ['2026-10-03', false],
        ['2026-06-15', true],
        ['2017-04-01', true],
        // Without a schedule the 31st of February counts as 3 March 2030, a Sunday.
        ['2030-02-31', false],
    ])('%s → %s', (date, expected) => {
        expect(isWorkday(date)).toBe(expected);
    });

    it.each([
        ['2026-02-30', 'invalid calendar date: 2026-02-30'],
        ['2026-2-3', '非法日期：2026-2-3'],
        ['', '非法日期：'],
    ])('%j throws %s', (date, message) => {
        expect(() => isWorkday(date)).toThrow(message);
    });
});

describe('holidaysOfYear', () => {
    it('lists the seven periods and six transfer days of 2026', () => {
        expect(holidaysOfYear(2026)).toEqual({
            holidays: [
                { name: '元旦', start: '2026-01-01', end: '2026-01-03' },
                { name: '春节', start: '2026-02-15', end: '2026-02-23' },
                { name: '清明节', start: '2026-04-04', end: '2026-04-06' },
                { name: '劳动节', start: '2026-05-01', end: '2026-05-05' },
                { name: '端午节', start: '2026-06-19', end: '2026-06-21' },
                { name: '中秋节', start: '2026-09-25', end: '2026-09-27' },
                { name: '国庆节', start: '2026-10-01', end: '2026-10-07' },
            ],
            transfers: [
                { date: '2026-01-04', relatedHoliday: '元旦' },
                { date: '2026-02-14', relatedHoliday: '春节' },
                { date: '2026-02-28', relatedHoliday: '春节' },
                { date: '2026-05-09', relatedHoliday: '劳动节' },
                { date: '2026-09-20', relatedHoliday: '国庆节' },
                { date: '2026-10-10', relatedHoliday: '国庆节' },
            ],
        });
    });

    it('cuts a period at the turn of the year', () => {
        expect(holidaysOfYear(2016).holidays.at(-1)).toEqual({ name: '元旦', start: '2016-12-31', end: '2016-12-31' });
        expect(holidaysOfYear(2017).holidays[0]).toEqual({ name: '元旦', start: '2017-01-01', end: '2017-01-02' });
        expect(holidaysOfYear(2018).transfers.at(-1)).toEqual({ date: '2018-12-29', relatedHoliday: '元旦' });
    });

    it('is empty for a year without a schedule and refuses a year that is not an integer', () => {
        expect(holidaysOfYear(2030)).toEqual({ holidays: [], transfers: [] });
        expect(() => holidaysOfYear(2026.5)).toThrow(new TypeError('year must be an integer'));
        expect(() => holidaysOfYear(Number.NaN)).toThrow(TypeError);
    });
});

describe('holidayOverview', () => {
    it('inside a holiday', () => {
        expect(holidayOverview('2026-10-03')).toEqual({
            asOf: '2026-10-03',
            scheduleOfficial: true,
            scheduleNote: null,
            nextHoliday: { name: '国庆节', start: '2026-10-01', end: '2026-10-07' },
            daysUntilNext: 0,
            isTransferWorkdayToday: false,
            todayLabel: '国庆节',
            remainingHolidays: [{ name: '国庆节', start: '2026-10-01', end: '2026-10-07' }],
            upcomingTransfers: [{ date: '2026-10-10', relatedHoliday: '国庆节' }],
        });
    });

    it.each([
        ['an adjusted workday', '2026-02-14', { todayLabel: '春节补班', isTransferWorkdayToday: true, daysUntilNext: 1, nextHoliday: { name: '春节', start: '2026-02-15', end: '2026-02-23' } }],
        ['an ordinary day', '2026-06-01', { todayLabel: null, isTransferWorkdayToday: false, daysUntilNext: 18 }],
        ['December sees next year’s 元旦 only where this year holds a day of it', '2016-12-20', { nextHoliday: { name: '元旦', start: '2016-12-31', end: '2016-12-31' }, daysUntilNext: 11 }],
        ['after the last holiday', '2026-12-31', { nextHoliday: null, daysUntilNext: null, remainingHolidays: [], upcomingTransfers: [] }],
        ['a year without a schedule', '2027-03-01', { asOf: '2027-03-01', scheduleOfficial: false, scheduleNote: '2027年安排未收录', nextHoliday: null, daysUntilNext: null, isTransferWorkdayToday: false, todayLabel: null, remainingHolidays: [], upcomingTransfers: [] }],
    ] as const)('%s', (_name, today, expected) => {
        expect(holidayOverview(today)).toMatchObject(expected);
    });

    it('lists at most six upcoming transfer days', () => {
        const { upcomingTransfers } = holidayOverview('2024-01-01');
        expect(upcomingTransfers.map((t) => t.date)).toEqual([
            '2024-02-04',
            '2024-02-18',
            '2024-04-07',
            '2024-04-28',
            '2024-05-11',
            '2024-09-14',
        ]);
    });

    it.each([
        ['2026-02-31', 'invalid calendar date: 2026-02-31'],
        ['soon', '非法日期：soon'],
    ])('%s throws %s', (today, message) => {
        expect(() => holidayOverview(today)).toThrow(message);
    });
});

describe('workdaysBetween', () => {
    it.each([
        ['over 国庆节', '2026-09-30', '2026-10-09', 2],
        ['backward over 国庆节', '2026-10-09', '2026-09-30', -2],
        ['the same day', '2026-10-09', '2026-10-09', 0],
        ['an adjusted Saturday', '2026-02-13', '2026-02-14', 1],
        ['2025 → 2026 with 元旦 and its adjusted Sunday', '2025-12-31', '2026-01-05', 2],
        ['2026 → 2027 falls back to Monday–Friday', '2026-12-31', '2027-01-04', 2],
        ['backward 2027 → 2026', '2027-01-04', '2026-12-31', -2],
        // 261 weekdays, 19 of them off, 6 adjusted weekend days.
        ['the whole of 2026', '2025-12-31', '2026-12-31', 248],
        ['a leap February', '2024-02-28', '2024-03-01', 2],
    ])('%s', (_name, a, b, count) => {
        expect(workdaysBetween(a, b)).toBe(count);
    });

    it('throws for bad text', () => {
        expect(() => workdaysBetween('2026-01-01', 'later')).toThrow('非法日期：later');
    });
});

describe('nthWorkdayAfter', () => {
    it.each([
        ['2026-09-30', 1, '2026-10-08'],
        ['2026-12-31', 1, '2027-01-01'],
        ['2025-12-31', 1, '2026-01-04'],
        ['2025-12-31', 2, '2026-01-05'],
        ['2026-02-13', 1, '2026-02-14'],
        ['2026-09-30', 1.9, '2026-10-08'],
        ['2024-02-28', 1, '2024-02-29'],
    ])('%s + %s workdays is %s', (start, n, expected) => {
        expect(nthWorkdayAfter(start, n)).toBe(expected);
    });

    it.each([0, -1, 0.5, Number.NaN, Infinity, '3', null])('n of %j gives null', (n) => {
        expect(nthWorkdayAfter('2026-09-30', n as number)).toBeNull();
    });

    it('gives up after 8,000 days', () => {
        expect(nthWorkdayAfter('2026-01-01', 10_000)).toBeNull();
        expect(nthWorkdayAfter('2026-01-01', 5_000)).not.toBeNull();
    });

    it('throws for a bad start', () => {
        expect(() => nthWorkdayAfter('someday', 1)).toThrow('非法日期：someday');
    });
});
