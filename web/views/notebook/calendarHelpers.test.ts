import { afterEach, describe, expect, it, vi } from 'vitest';
import { countdownStatusText } from './countdownStatus';
import { isoWeekOf, periodInfo, quarterRange } from './period';
import {
    FAVORITE_CITIES_KEY,
    formatCityTime,
    readFavoriteCities,
    toggleFavoriteCity,
    writeFavoriteCities,
} from './worldClock';

describe('countdownStatusText', () => {
    it.each([
        ['a one-off of yesterday', '2026-05-09', null, 'once', '已过期'],
        ['a one-off of today', '2026-05-10', null, 'once', '就是今天'],
        ['a one-off in three days', '2026-05-13', null, 'once', '还有 3 天'],
        ['a monthly reminder next month', '2026-06-05', null, 'monthly', '还有 26 天'],
        ['a range that began today', '2026-05-10', '2026-05-12', 'weekly', '就是今天 · 至 05-12 截止'],
        ['a range under way', '2026-05-08', '2026-05-11', 'weekly', '进行中 · 至 05-11 截止'],
        ['a range on its last day', '2026-05-08', '2026-05-10', 'monthly', '进行中 · 至 05-10 截止'],
        ['a range still ahead', '2026-05-12', '2026-05-14', 'monthly', '还有 2 天'],
        ['a one-off range not yet over', '2026-05-01', '2026-05-10', 'once', '进行中 · 至 05-10 截止'],
        ['a one-off range over', '2026-05-01', '2026-05-09', 'once', '已过期'],
    ])('%s', (_case, remind, end, kind, expected) => {
        expect(countdownStatusText(remind, end, '2026-05-10', kind)).toBe(expected);
    });
});

describe('ISO weeks and quarters', () => {
    it.each([
        [2026, 1, 1, 2026, 1],
        [2027, 1, 1, 2026, 53],
        [2021, 1, 3, 2020, 53],
        [2024, 12, 30, 2025, 1],
        [2026, 5, 10, 2026, 19],
    ])('%i-%i-%i is week %i/%i', (y, m, d, isoYear, isoWeek) => {
        expect(isoWeekOf(y, m, d)).toEqual({ isoYear, isoWeek });
    });

    it('bounds quarters by the months’ own lengths', () => {
        expect(quarterRange(2024, 1)).toEqual({ start: '2024-01-01', end: '2024-03-31' });
        expect(quarterRange(2026, 3)).toEqual({ start: '2026-07-01', end: '2026-09-30' });
    });

    it.each([
        ['2026-05-10', { quarter: 2, dayOfQuarter: 40, daysInQuarter: 91 }],
        ['2024-02-29', { quarter: 1, dayOfQuarter: 60, daysInQuarter: 91 }],
        ['2026-12-31', { quarter: 4, dayOfQuarter: 92, daysInQuarter: 92, quarterProgress: 1 }],
        ['2026-01-01', { isoYear: 2026, isoWeek: 1, dayOfQuarter: 1, daysInQuarter: 90 }],
    ])('periodInfo on %s', (date, expected) => {
        const [y, m, d] = date.split('-').map(Number) as [number, number, number];
        const info = periodInfo(new Date(y, m - 1, d, 23, 59));
        expect(info).toMatchObject(expected);
        expect(info.quarterProgress).toBeCloseTo(info.dayOfQuarter / info.daysInQuarter);
    });
});

describe('favourite cities', () => {
    afterEach(() => {
        localStorage.clear();
        vi.restoreAllMocks();
    });

    it.each([
        ['nothing stored', null, ['beijing', 'newyork', 'london']],
        ['no JSON', 'tokyo', ['beijing', 'newyork', 'london']],
        ['not a list', '{"0":"tokyo"}', ['beijing', 'newyork', 'london']],
        ['an empty list', '[]', ['beijing', 'newyork', 'london']],
        ['only unknown ids', '["mars"]', ['beijing', 'newyork', 'london']],
        ['known and unknown ids', '["tokyo","mars",3,"london"]', ['tokyo', 'london']],
    ])('%s', (_case, stored, expected) => {
        if (stored !== null) localStorage.setItem(FAVORITE_CITIES_KEY, stored);
        expect(readFavoriteCities()).toEqual(expected);
    });

    it('hands out a fresh default each time', () => {
        readFavoriteCities().push('tokyo');
        expect(readFavoriteCities()).toEqual(['beijing', 'newyork', 'london']);
    });

    it('adds at the end, removes, and reads the default again once emptied', () => {
        expect(toggleFavoriteCity('tokyo')).toEqual(['beijing', 'newyork', 'london', 'tokyo']);
        expect(toggleFavoriteCity('beijing')).toEqual(['newyork', 'london', 'tokyo']);
        toggleFavoriteCity('newyork');
        toggleFavoriteCity('london');
        expect(toggleFavoriteCity('tokyo')).toEqual([]);
        expect(localStorage.getItem(FAVORITE_CITIES_KEY)).toBe('[]');
        expect(readFavoriteCities()).toEqual(['beijing', 'newyork', 'london']);
    });

    it('stores only known ids and shrugs off a refusing storage', () => {
        writeFavoriteCities(['paris', 'atlantis']);
        expect(JSON.parse(localStorage.getItem(FAVORITE_CITIES_KEY)!)).toEqual(['paris']);
        vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
            throw new DOMException('full', 'QuotaExceededError');
        });
        expect(toggleFavoriteCity('sydney')).toEqual(['paris', 'sydney']);
    });
});

describe('formatCityTime', () => {
    it('writes month, day, weekday and a 24-hour time in the zone', () => {
        const text = formatCityTime(new Date('2026-05-09T16:05:00Z'), 'Asia/Shanghai');
        expect(text).toContain('05/10');
        expect(text).toContain('周日');
        expect(text).toContain('00:05');
        expect(formatCityTime(new Date('2026-05-09T16:05:00Z'), 'America/New_York')).toContain('12:05');
    });

    it('says "无效时区" for a zone the platform does not know', () => {
        expect(formatCityTime(new Date(), 'Mars/Olympus_Mons')).toBe('无效时区');
    });
});
