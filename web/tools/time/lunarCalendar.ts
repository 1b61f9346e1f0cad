// Solar ⇄ lunar dates through lunar-javascript, within 1900–2100.
import { Lunar, Solar } from 'lunar-javascript';
import { formatIsoDate } from '../../core/work/dates';
import { isCalendarDay, parseIsoDate, type DateParts } from '../../views/dates/dateText';
import { weekdayChars } from '../../views/dates/labels';
import { fail, ok, type ToolResult } from '../kit/types';

export const LUNAR_SAMPLE = { solar: '2024-02-10', year: 2024, month: 1, day: 1, leap: false } as const;
export const SOLAR_MIN = '1900-01-01';
export const SOLAR_MAX = '2100-12-31';

// The parts of the library this tool reads.
interface LunarDate {
    getYear(): number;
    getMonth(): number;
    getMonthInChinese(): string;
    getDayInChinese(): string;
    getYearShengXiao(): string;
    getYearInGanZhi(): string;
    getSolar(): { toYmd(): string };
}

export interface LunarFacts {
    /** "农历：2023年闰二月初一（闰月）". */
    lunarLine: string;
    /** "生肖 / 干支：兔 / 癸卯". */
    zodiacLine: string;
    /** "星期：星期三". */
    weekdayLine: string;
    copy: string;
}

const inYears = (year: number) => year >= 1900 && year <= 2100;

export function solarToLunar(text: string): ToolResult<LunarFacts> {
    let date: DateParts;
    try {
        date = parseIsoDate(text);
    } catch {
        return fail('请选择有效的公历日期');
    }
    if (!inYears(date.year)) return fail('日期需在 1900–2100 范围内');
    // The library quietly moves 2023-02-30 into March instead of refusing it.
    if (!isCalendarDay(date.year, date.month, date.day)) return fail('公历日期无效');
    let lunar: LunarDate;
    try {
        lunar = (Solar.fromYmd(date.year, date.month, date.day) as { getLunar(): LunarDate }).getLunar();
    } catch {
        return fail('公历日期无效');
    }
    const leap = lunar.getMonth() < 0;
    const monthDay = `${lunar.getMonthInChinese()}月${lunar.getDayInChinese()}`;
    const weekday = `星期${weekdayChars[new Date(Date.UTC(date.year, date.month - 1, date.day)).getUTCDay()]}`;
    const zodiac = lunar.getYearShengXiao();
    const cycle = lunar.getYearInGanZhi();
    return ok({
        lunarLine: `农历：${lunar.getYear()}年${monthDay}${leap ? '（闰月）' : ''}`,
        zodiacLine: `生肖 / 干支：${zodiac} / ${cycle}`,
        weekdayLine: `星期：${weekday}`,
        copy: [`公历 ${formatIsoDate(date)}（${weekday}）`, `农历 ${lunar.getYear()}年${monthDay}`, `${cycle}${zodiac}年`].join(
            '\n',
        ),
    });
}

export function lunarToSolar(year: number, month: number, day: number, leap: boolean): ToolResult<{ solar: string }> {
    if (![year, month, day].every(Number.isInteger)) return fail('请输入有效的农历年月日');
    if (!inYears(year)) return fail('年份需在 1900–2100 范围内');
    if (month < 1 || month > 12 || day < 1 || day > 30) return fail('农历月日无效');
    try {
        const lunar = Lunar.fromYmd(year, leap ? -month : month, day) as LunarDate;
        return ok({ solar: lunar.getSolar().toYmd() });
    } catch (error) {
        const message = error instanceof Error ? error.message : '';
        if (message.includes('only')) return fail('该农历日期不存在');
        return fail(message || '非法农历日期');
    }
}
