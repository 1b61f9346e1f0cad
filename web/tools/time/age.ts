// Age on a base day: completed years, the traditional count, days lived and the next birthday.
import { formatIsoDate } from '../../core/work/dates';
import { daysInMonth, type DateParts } from '../../views/dates/dateText';
import { weekdayChars } from '../../views/dates/labels';
import { fail, ok, type ToolResult } from '../kit/types';
import { dayNumber, readCalendarDate, weekdayOf } from './calendar';

export const AGE_SAMPLE = { birth: '1990-05-20', base: '2026-10-26' } as const;

export interface AgeFacts {
    /** 周岁. */
    years: number;
    /** 虚岁. */
    nominal: number;
    daysLived: number;
    /** "2027-05-20（星期四），还有 206 天". */
    nextBirthday: string;
}

// A birthday on 29 February falls on the 28th in common years.
const birthdayIn = (birth: DateParts, year: number): DateParts => ({
    year,
    month: birth.month,
    day: Math.min(birth.day, daysInMonth(year, birth.month)),
});

const before = (a: DateParts, b: DateParts) => dayNumber(a) < dayNumber(b);

export function ageOn(birthText: string, baseText: string): ToolResult<AgeFacts> {
    const birth = readCalendarDate(birthText);
    if (!birth) return fail('出生日期无效');
    const base = readCalendarDate(baseText);
    if (!base) return fail('基准日期无效');
    if (before(base, birth)) return fail('基准日早于出生日，尚未出生');

    const thisYear = birthdayIn(birth, base.year);
    const years = base.year - birth.year - (before(base, thisYear) ? 1 : 0);
    const next = before(base, thisYear) ? thisYear : birthdayIn(birth, base.year + 1);
    const wait = dayNumber(next) - dayNumber(base);
    return ok({
        years,
        nominal: base.year - birth.year + 1,
        daysLived: dayNumber(base) - dayNumber(birth),
        nextBirthday: `${formatIsoDate(next)}（星期${weekdayChars[weekdayOf(next)]}），还有 ${wait} 天`,
    });
}
