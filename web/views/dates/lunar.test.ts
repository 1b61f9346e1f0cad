import { afterEach, describe, expect, it, vi } from 'vitest';
import { lunarDayInfo, todayLunarInfo } from './lunar';

describe('lunarDayInfo', () => {
    it.each([
        [
            'a day of a leap month',
            [2023, 3, 22],
            {
                solarDate: '2023-03-22',
                weekday: 3,
                weekdayText: '星期三',
                lunarText: '闰二月初一',
                jieQi: null,
                nextJieQi: '清明',
                nextJieQiDate: '2023-04-05',
            },
        ],
        [
            'a solar term’s own day, whose next term is the following one',
            [2026, 4, 5],
            {
                solarDate: '2026-04-05',
                weekday: 0,
                weekdayText: '星期日',
                lunarText: '二月十八',
                jieQi: '清明',
                nextJieQi: '谷雨',
                nextJieQiDate: '2026-04-20',
            },
        ],
        [
            'the day before a term',
            [2026, 4, 4],
            {
                solarDate: '2026-04-04',
                weekday: 6,
                weekdayText: '星期六',
                lunarText: '二月十七',
                jieQi: null,
                nextJieQi: '清明',
                nextJieQiDate: '2026-04-05',
            },
        ],
        [
            'the lunar new year, across the turn of the solar year for its next term',
            [2026, 2, 17],
            {
                solarDate: '2026-02-17',
                weekday: 2,
                weekdayText: '星期二',
                lunarText: '正月初一',
                jieQi: null,
                nextJieQi: '雨水',
                nextJieQiDate: '2026-02-18',
            },
        ],
        [
            'a leap day',
            [2024, 2, 29],
            {
                solarDate: '2024-02-29',
                weekday: 4,
                weekdayText: '星期四',
                lunarText: '正月二十',
                jieQi: null,
                nextJieQi: '惊蛰',
                nextJieQiDate: '2024-03-05',
            },
        ],
    ] as const)('%s', (_name, [year, month, day], info) => {
        expect(lunarDayInfo(year, month, day)).toEqual(info);
    });

    it.each([
        [2026, 2, 30],
        [2026, 13, 1],
        [2026, 0, 1],
        [2026.5, 1, 1],
        [Number.NaN, 1, 1],
    ])('refuses %s-%s-%s, which the library would quietly move', (year, month, day) => {
        expect(() => lunarDayInfo(year, month, day)).toThrow(TypeError);
        expect(() => lunarDayInfo(year, month, day)).toThrow(/^invalid calendar date: /);
    });

    it('todayLunarInfo reads the local date of the moment', () => {
        expect(todayLunarInfo(new Date(2026, 3, 5, 0, 10)).solarDate).toBe('2026-04-05');
        expect(todayLunarInfo(new Date(2026, 3, 5, 23, 50)).lunarText).toBe('二月十八');
    });
});

describe('lunarDayInfo over a library that lacks methods', () => {
    afterEach(() => {
        vi.doUnmock('lunar-javascript');
        vi.resetModules();
    });

    async function withLibrary(lunar: unknown) {
        vi.resetModules();
        vi.doMock('lunar-javascript', () => ({ Solar: { fromYmd: () => ({ getLunar: () => lunar }) } }));
        return (await import('./lunar')).lunarDayInfo;
    }

    it.each<[string, unknown, object]>([
        [
            'only the month and day names',
            { getMonthInChinese: () => '五', getDayInChinese: () => '初五' },
            { lunarText: '五月初五', jieQi: null, nextJieQi: null, nextJieQiDate: null },
        ],
        [
            'blank term names and a next term without a date',
            {
                getMonthInChinese: () => '五',
                getDayInChinese: () => '初五',
                getJieQi: () => '  ',
                getNextJieQi: () => ({ getName: () => ' 夏至 ' }),
            },
            { lunarText: '五月初五', jieQi: null, nextJieQi: '夏至', nextJieQiDate: null },
        ],
        [
            'no lunar date at all',
            undefined,
            { lunarText: '月', jieQi: null, nextJieQi: null, nextJieQiDate: null },
        ],
    ])('%s', async (_name, lunar, expected) => {
        const info = (await withLibrary(lunar))(2026, 6, 19);
        expect(info).toMatchObject({ solarDate: '2026-06-19', weekdayText: '星期五', ...expected });
    });

    it('asks for the next term by whole days', async () => {
        const getNextJieQi = vi.fn(() => null);
        await withLibrary({ getNextJieQi }).then((info) => info(2026, 6, 19));
        expect(getNextJieQi).toHaveBeenCalledWith(true);
    });
});
