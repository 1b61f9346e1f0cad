// Properties of the built-in table checked with the lunar library, independent of any
// transcription: adjusted workdays fall on weekends, every period holds its festival's own day,
// and Guangxi's days enclose lunar 3/3.
import { Solar } from 'lunar-javascript';
import { describe, expect, it } from 'vitest';
import { holidaySchedules } from './holidaySchedules';

interface LunarDay {
    getMonthInChinese(): string;
    getDayInChinese(): string;
    getJieQi(): string;
}

function solar(date: string) {
    const [y, m, d] = date.split('-').map(Number);
    return Solar.fromYmd(y, m, d) as { getWeek(): number; getLunar(): LunarDay };
}

const lunarIs = (month: string, day: string) => (date: string) => {
    const lunar = solar(date).getLunar();
    return lunar.getMonthInChinese() === month && lunar.getDayInChinese() === day;
};
const solarIs = (monthDay: string) => (date: string) => date.endsWith(`-${monthDay}`);

const FESTIVAL_DAY: Record<string, (date: string) => boolean> = {
    元旦: solarIs('01-01'),
    春节: lunarIs('正', '初一'),
    清明节: (date) => solar(date).getLunar().getJieQi() === '清明',
    劳动节: solarIs('05-01'),
    端午节: lunarIs('五', '初五'),
    中秋节: lunarIs('八', '十五'),
    国庆节: solarIs('10-01'),
    抗战胜利纪念日: solarIs('09-03'),
};

function* days(from: string, to: string): Generator<string> {
    for (let t = Date.parse(`${from}T00:00:00Z`); t <= Date.parse(`${to}T00:00:00Z`); t += 86_400_000) {
        yield new Date(t).toISOString().slice(0, 10);
    }
}

describe('the built-in holiday table', () => {
    it('has adjusted workdays only on Saturdays and Sundays', () => {
        for (const schedule of holidaySchedules) {
            const dates = [
                ...schedule.adjustedWorkdays.map((w) => w.date),
                ...schedule.guangxiSanyuesan.adjustedWorkdays,
            ];
            for (const date of dates) expect([0, 6], date).toContain(solar(date).getWeek());
        }
    });

    it('holds each festival’s own day inside its period', () => {
        for (const schedule of holidaySchedules) {
            for (const period of schedule.holidays) {
                const inside = [...days(period.start, period.end)];
                for (const festival of period.name.split('、')) {
                    const isDay = FESTIVAL_DAY[festival];
                    expect(isDay, festival).toBeDefined();
                    expect(inside.some(isDay!), `${schedule.year} ${period.name} ${festival}`).toBe(true);
                }
            }
        }
    });

    it('has Guangxi days around lunar 3/3 of their year', () => {
        for (const schedule of holidaySchedules) {
            const dates = [
                ...schedule.guangxiSanyuesan.daysOff,
                ...schedule.guangxiSanyuesan.adjustedWorkdays,
            ].sort();
            if (dates.length === 0) continue;
            const sanyuesan = [...days(`${schedule.year}-03-01`, `${schedule.year}-05-31`)].find(
                lunarIs('三', '初三'),
            )!;
            expect(dates[0]! <= sanyuesan && sanyuesan <= dates.at(-1)!, `${schedule.year}: ${sanyuesan}`).toBe(
                true,
            );
        }
    });
});
