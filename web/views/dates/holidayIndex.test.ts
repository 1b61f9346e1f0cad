import { describe, expect, it } from 'vitest';
import {
    createHolidayIndexes,
    guangxiDayOffIndex,
    guangxiWorkdayIndex,
    officialDayIndex,
    parseCalendarDate,
    registerHolidaySchedule,
    schedulesByYear,
} from './holidayIndex';
import { holidaySchedules, type HolidaySchedule } from './holidaySchedules';

/** A small valid schedule; each case below breaks one thing in it. */
function schedule(year = 2099): HolidaySchedule {
    return {
        year,
        source: {
            title: `国务院办公厅关于${year}年部分节假日安排的通知`,
            documentNumber: `国办发明电〔${year - 1}〕1号`,
            publishedAt: `${year - 1}-12-01`,
            url: `https://notice.example/${year}`,
        },
        holidays: [
            { name: '元旦', start: `${year - 1}-12-31`, end: `${year}-01-02` },
            { name: '春节', start: `${year}-02-01`, end: `${year}-02-07` },
        ],
        adjustedWorkdays: [{ date: `${year}-02-08`, relatedHoliday: '春节' }],
        guangxiSanyuesan: {
            name: '广西三月三',
            daysOff: [`${year}-04-01`, `${year}-04-02`],
            adjustedWorkdays: [`${year}-04-05`],
        },
    };
}

// eslint-disable-next-line @typescript-eslint/no-explicit-any -- schedules made malformed on purpose
type Loose = Record<string, any>;
type Change = (s: Loose) => void;

describe('registerHolidaySchedule', () => {
    it('registers the shipped table, with the indexes the engine uses', () => {
        const fresh = createHolidayIndexes();
        for (const s of holidaySchedules) registerHolidaySchedule(s, fresh);
        expect([...fresh.schedulesByYear.keys()]).toEqual(
            Array.from({ length: 13 }, (_, i) => 2014 + i),
        );
        expect(fresh.officialDayIndex.size).toBe(officialDayIndex.size);
        expect(fresh.guangxiDayOffIndex.size).toBe(guangxiDayOffIndex.size);
        expect(fresh.guangxiWorkdayIndex.size).toBe(guangxiWorkdayIndex.size);
        expect([...schedulesByYear.keys()]).toEqual([...fresh.schedulesByYear.keys()]);
    });

    it.each<[string, Change, string]>([
        ['a fractional year', (s) => (s.year = 2099.5), 'schedule year must be an integer'],
        ['a year as text', (s) => (s.year = '2099'), 'schedule year must be an integer'],
        ['a blank title', (s) => (s.source.title = '  '), 'schedule source title must be a non-empty string'],
        [
            'title checked before document number',
            (s) => Object.assign(s.source, { title: '', documentNumber: '' }),
            'schedule source title must be a non-empty string',
        ],
        ['no source at all', (s) => delete s.source, 'schedule source title must be a non-empty string'],
        ['a missing document number', (s) => delete s.source.documentNumber, 'schedule document number must be a non-empty string'],
        [
            'publication date checked before URL',
            (s) => Object.assign(s.source, { publishedAt: '2098-02-30', url: '' }),
            'invalid calendar date: 2098-02-30',
        ],
        ['a URL that is not text', (s) => (s.source.url = 42), 'schedule source URL must be a non-empty string'],
        ['holidays that are not a list', (s) => (s.holidays = {}), 'schedule holidays must be an array'],
        ['a nameless holiday', (s) => (s.holidays[1].name = ''), 'holiday name must be a non-empty string'],
        ['a holiday start that is not a date', (s) => (s.holidays[1].start = '2099-2-01'), 'invalid calendar date: 2099-2-01'],
        ['a holiday end that does not exist', (s) => (s.holidays[1].end = '2099-02-29'), 'invalid calendar date: 2099-02-29'],
        ['a holiday two years early', (s) => (s.holidays[0].start = '2097-12-31'), 'holiday is too far from 2099'],
        ['a holiday ending two years late', (s) => (s.holidays[1].end = '2101-01-01'), 'holiday is too far from 2099'],
        ['a holiday backwards', (s) => (s.holidays[1].end = '2099-01-31'), 'holiday starts after it ends: 春节'],
        [
            'overlapping holidays',
            (s) => s.holidays.push({ name: '重复', start: '2099-02-07', end: '2099-02-09' }),
            'conflicting schedule entry: 2099-02-07',
        ],
        ['adjusted workdays that are not a list', (s) => (s.adjustedWorkdays = 'none'), 'schedule adjustedWorkdays must be an array'],
        [
            'an adjusted workday without its holiday',
            (s) => (s.adjustedWorkdays[0].relatedHoliday = ' '),
            'adjusted workday related holiday must be a non-empty string',
        ],
        ['an adjusted workday that does not exist', (s) => (s.adjustedWorkdays[0].date = '2099-04-31'), 'invalid calendar date: 2099-04-31'],
        ['an adjusted workday too far away', (s) => (s.adjustedWorkdays[0].date = '2101-01-03'), 'adjusted workday is too far from 2099'],
        ['an adjusted workday on a holiday', (s) => (s.adjustedWorkdays[0].date = '2099-02-03'), 'conflicting schedule entry: 2099-02-03'],
        ['a Guangxi record without a name', (s) => (s.guangxiSanyuesan.name = ''), 'Guangxi Sanyuesan name must be a non-empty string'],
        ['no Guangxi record', (s) => delete s.guangxiSanyuesan, 'Guangxi Sanyuesan name must be a non-empty string'],
        ['Guangxi days off not a list', (s) => (s.guangxiSanyuesan.daysOff = '2099-04-01'), 'Guangxi Sanyuesan daysOff must be an array'],
        [
            'Guangxi adjusted workdays not a list',
            (s) => (s.guangxiSanyuesan.adjustedWorkdays = null),
            'Guangxi Sanyuesan adjustedWorkdays must be an array',
        ],
        ['a Guangxi day off that does not exist', (s) => s.guangxiSanyuesan.daysOff.push('2099-04-31'), 'invalid calendar date: 2099-04-31'],
        ['a Guangxi day off in another year', (s) => s.guangxiSanyuesan.daysOff.push('2100-04-01'), 'Guangxi Sanyuesan day off must be within 2099'],
        ['a Guangxi day off twice', (s) => s.guangxiSanyuesan.daysOff.push('2099-04-01'), 'duplicate Guangxi Sanyuesan day off: 2099-04-01'],
        [
            'a Guangxi adjusted workday in another year',
            (s) => (s.guangxiSanyuesan.adjustedWorkdays = ['2098-04-05']),
            'Guangxi Sanyuesan adjusted workday must be within 2099',
        ],
        [
            'a Guangxi adjusted workday on a Guangxi day off',
            (s) => (s.guangxiSanyuesan.adjustedWorkdays = ['2099-04-02']),
            'conflicting Guangxi Sanyuesan entry: 2099-04-02',
        ],
        [
            'a Guangxi adjusted workday twice',
            (s) => (s.guangxiSanyuesan.adjustedWorkdays = ['2099-04-05', '2099-04-05']),
            'conflicting Guangxi Sanyuesan entry: 2099-04-05',
        ],
    ])('%s', (_name, change, message) => {
        const bad = schedule() as Loose;
        change(bad);
        const register = () => registerHolidaySchedule(bad as HolidaySchedule, createHolidayIndexes());
        expect(register).toThrow(TypeError);
        expect(register).toThrow(new TypeError(message));
    });

    it.each<[string, HolidaySchedule, string]>([
        ['a year registered twice', schedule(), 'duplicate schedule year: 2099'],
        [
            'a day the neighbouring year already holds',
            { ...schedule(2100), holidays: [{ name: '元旦', start: '2099-12-31', end: '2100-01-01' }, { name: '春节', start: '2099-02-07', end: '2099-02-07' }] },
            'conflicting schedule entry: 2099-02-07',
        ],
        [
            'an adjusted workday the neighbouring year already holds',
            { ...schedule(2100), holidays: [], adjustedWorkdays: [{ date: '2099-02-08', relatedHoliday: '春节' }] },
            'conflicting schedule entry: 2099-02-08',
        ],
    ])('%s', (_name, second, message) => {
        const indexes = createHolidayIndexes();
        registerHolidaySchedule(schedule(), indexes);
        expect(() => registerHolidaySchedule(second, indexes)).toThrow(new TypeError(message));
    });

    it('lets a Guangxi day coincide with a national entry and keeps an entry’s own notice', () => {
        const indexes = createHolidayIndexes();
        const s = schedule();
        registerHolidaySchedule(
            {
                ...s,
                holidays: [{ ...s.holidays[1]!, sourceUrl: 'https://notice.example/later' }],
                guangxiSanyuesan: { ...s.guangxiSanyuesan, daysOff: ['2099-02-08'] },
            },
            indexes,
        );
        expect(indexes.guangxiDayOffIndex.get('2099-02-08')?.schedule.year).toBe(2099);
        expect(indexes.officialDayIndex.get('2099-02-08')).toMatchObject({
            type: 'adjusted-workday',
            sourceUrl: 'https://notice.example/2099',
        });
        expect(indexes.officialDayIndex.get('2099-02-01')).toMatchObject({
            type: 'holiday',
            holidayName: '春节',
            isWorkday: false,
            sourceUrl: 'https://notice.example/later',
        });
    });
});

describe('parseCalendarDate', () => {
    const CYCLE_400_MS = 146_097 * 86_400_000;

    it.each([
        ['2024-02-29', { year: 2024, month: 2, day: 29, timestamp: Date.UTC(2024, 1, 29) }],
        ['2000-02-29', { year: 2000, month: 2, day: 29, timestamp: Date.UTC(2000, 1, 29) }],
        ['0099-12-31', { year: 99, month: 12, day: 31, timestamp: Date.UTC(2099, 11, 31) - 5 * CYCLE_400_MS }],
    ])('reads %s', (text, expected) => {
        expect(parseCalendarDate(text)).toEqual(expected);
    });

    it.each(['2026-02-29', '1900-02-29', '2026-04-31', '2026-2-01', ' 2026-02-01', '2026-13-01', '2026-00-01', ''])(
        'refuses %j',
        (text) => {
            expect(() => parseCalendarDate(text)).toThrow(new TypeError(`invalid calendar date: ${text}`));
        },
    );
});
