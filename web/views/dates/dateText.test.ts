// scripts/test runs this folder under Asia/Shanghai and America/Los_Angeles as well, so local
// and UTC mix-ups and daylight-saving slips fail somewhere.
import { describe, expect, it } from 'vitest';
import {
    addDays,
    clampDay,
    dayDiff,
    isoWeekdayOf,
    nextWeekdayOnOrAfter,
    parseIsoDate,
    quarterBoundary,
    toIntegerOr,
} from './dateText';

it('runs in the time zone it was started in', () => {
    // An unknown zone name would silently leave the suite in UTC.
    const zone = (globalThis as { process?: { env: Record<string, string | undefined> } }).process
        ?.env.TZ;
    if (zone) expect(Intl.DateTimeFormat().resolvedOptions().timeZone).toBe(zone);
});

describe('parseIsoDate', () => {
    it.each([
        [' 2026-05-01 ', { year: 2026, month: 5, day: 1 }],
        ['2026-02-31', { year: 2026, month: 2, day: 31 }],
        ['2024-12-31', { year: 2024, month: 12, day: 31 }],
    ])('reads %j', (text, parts) => {
        expect(parseIsoDate(text)).toEqual(parts);
    });

    it.each([
        '2026-5-1',
        '2026-13-01',
        '2026-00-10',
        '2026-01-32',
        '2026-01-00',
        ' 2026-5-1 ',
        '',
        '２０２６-01-01',
        '2026-01-01T00:00',
        '26-01-01',
    ])('refuses %j quoting the text as passed', (text) => {
        expect(() => parseIsoDate(text)).toThrow(new Error(`非法日期：${text}`));
    });

    it('refuses a value that is not text', () => {
        expect(() => parseIsoDate(undefined as unknown as string)).toThrow('非法日期：undefined');
    });
});

describe('dayDiff', () => {
    it.each([
        ['2026-03-28', '2026-03-30', 2],
        ['2026-03-30', '2026-03-28', -2],
        ['2026-05-01', '2026-05-01', 0],
        ['2024-02-28', '2024-03-01', 2],
        ['2025-12-31', '2026-01-01', 1],
        ['2026-03-07', '2026-03-09', 2],
        ['2026-10-31', '2026-11-02', 2],
        ['1986-05-03', '1986-09-15', 135],
        ['2014-01-01', '2026-12-31', 4747],
        ['2026-02-31', '2026-03-03', 0],
    ])('%s → %s is %i', (a, b, days) => {
        expect(dayDiff(a, b)).toBe(days);
    });

    it('lets a bad date through as its error', () => {
        expect(() => dayDiff('2026-03-28', '2026/03/30')).toThrow('非法日期：2026/03/30');
    });
});

describe('addDays', () => {
    it.each([
        ['2024-02-28', 1, '2024-02-29'],
        ['2026-02-28', 1, '2026-03-01'],
        ['2024-02-29', 365, '2025-02-28'],
        ['2025-12-31', 1, '2026-01-01'],
        ['2026-01-01', -1, '2025-12-31'],
        ['2026-03-07', 1, '2026-03-08'],
        ['2026-03-08', 1, '2026-03-09'],
        ['2026-11-01', 1, '2026-11-02'],
        ['2026-11-02', -1, '2026-11-01'],
        ['1986-09-14', 1, '1986-09-15'],
        ['2026-02-31', 0, '2026-03-03'],
        [' 2026-05-01', -30, '2026-04-01'],
    ])('%s + %i is %s', (date, n, expected) => {
        expect(addDays(date, n)).toBe(expected);
    });

    it('walks years with daylight-saving days one day at a time', () => {
        for (const [from, to] of [
            ['1986-01-01', '1987-01-01'],
            ['2026-01-01', '2027-01-01'],
        ] as const) {
            let day: string = from;
            let steps = 0;
            while (day !== to) {
                const next = addDays(day, 1);
                expect(dayDiff(day, next), `${day} → ${next}`).toBe(1);
                expect(addDays(next, -1)).toBe(day);
                day = next;
                steps++;
            }
            expect(steps).toBe(365);
        }
    });

    it('lets a bad date through as its error', () => {
        expect(() => addDays('tomorrow', 1)).toThrow('非法日期：tomorrow');
    });
});

describe('isoWeekdayOf and nextWeekdayOnOrAfter', () => {
    it.each([
        ['2026-05-04', 1],
        ['2026-05-09', 6],
        ['2026-05-10', 7],
        ['2026-03-08', 7],
        ['2026-11-01', 7],
        ['2024-02-29', 4],
        ['2000-01-01', 6],
    ])('%s is ISO weekday %i', (date, weekday) => {
        expect(isoWeekdayOf(date)).toBe(weekday);
    });

    it.each([
        ['2026-05-06', 3, '2026-05-06'],
        ['2026-05-06', 1, '2026-05-11'],
        ['2026-04-29', 7, '2026-05-03'],
        ['2026-12-31', 5, '2027-01-01'],
        ['2024-02-28', 4, '2024-02-29'],
        ['2026-05-06', 0, '2026-05-06'],
        ['2026-05-06', 8, '2026-05-06'],
    ])('from %s the next ISO weekday %i is %s', (date, weekday, expected) => {
        expect(nextWeekdayOnOrAfter(date, weekday)).toBe(expected);
    });

    it('refuses bad dates', () => {
        expect(() => isoWeekdayOf('2026-05')).toThrow('非法日期：2026-05');
        expect(() => nextWeekdayOnOrAfter('x', 1)).toThrow('非法日期：x');
    });
});

describe('clampDay', () => {
    it.each([
        [2024, 2, 30, 29],
        [2026, 2, 29, 28],
        [1900, 2, 29, 28],
        [2000, 2, 29, 29],
        [2026, 4, 31, 30],
        [2026, 12, 31, 31],
        [2026, 1, 0, 1],
        [2026, 1, -5, 1],
    ])('%i-%i day %i is %i', (year, month, day, expected) => {
        expect(clampDay(year, month, day)).toBe(expected);
    });
});

describe('toIntegerOr', () => {
    it.each([
        [3.9, 3],
        [-3.9, -3],
        [-0.5, 0],
        ['7', 7],
        [' 12 ', 12],
        [null, 0],
        [true, 1],
        ['x', 99],
        [Number.NaN, 99],
        [Infinity, 99],
        [undefined, 99],
        [{}, 99],
        [Symbol('s'), 99],
    ])('%s gives %s', (value, expected) => {
        expect(Object.is(toIntegerOr(value, 99), expected)).toBe(true);
    });
});

describe('quarterBoundary', () => {
    it.each([
        [2026, 1, 'start', '2026-01-01'],
        [2026, 1, 'end', '2026-03-31'],
        [2024, 1, 'end', '2024-03-31'],
        [2026, 2, 'end', '2026-06-30'],
        [2026, 3, 'start', '2026-07-01'],
        [2026, 4, 'end', '2026-12-31'],
    ] as const)('%i Q%i %s is %s', (year, quarter, which, expected) => {
        expect(quarterBoundary(year, quarter, which)).toBe(expected);
    });

    it.each([0, 5, 1.5, Number.NaN])('refuses quarter %s', (quarter) => {
        expect(() => quarterBoundary(2026, quarter, 'start')).toThrow(RangeError);
    });
});
