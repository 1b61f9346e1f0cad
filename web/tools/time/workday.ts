// China's working days for one date or a range, from the notebook's holiday engine.
import { formatIsoDate } from '../../core/work/dates';
import { classifyDay, hasOfficialSchedule, isWorkday, type DayInfo } from '../../views/dates/holidays';
import { fail, ok, type ToolResult } from '../kit/types';
import { dateOfDayNumber, dayNumber, readCalendarDate } from './calendar';

export const RANGE_START = '2026-10-01';
export const RANGE_END = '2026-10-11';

const FALLBACK_NOTE = '年放假安排未收录，暂按周一至周五计算';

/** Whether the day counts as a workday; adjusted workdays only when `adjustedCount`. */
function counts(date: string, info: DayInfo, official: boolean, adjustedCount: boolean): boolean {
    if (!official) return isWorkday(date);
    if (info.type === 'adjusted-workday') return adjustedCount;
    return info.isWorkday;
}

export interface DayAnswer {
    workday: boolean;
    label: string;
    holidayName: string | null;
    note: string | null;
    /** "是工作日 · 法定假日". */
    headline: string;
    copy: string;
}

const TYPE_LABELS: Readonly<Record<string, string>> = {
    holiday: '法定假日',
    'adjusted-workday': '调休上班',
    weekend: '周末',
};

export function checkDay(text: string, adjustedCount: boolean): ToolResult<DayAnswer> {
    const date = readCalendarDate(text);
    if (!date) return fail('请输入有效日期（YYYY-MM-DD）');
    const key = formatIsoDate(date);
    const official = hasOfficialSchedule(date.year);
    const info = classifyDay(key);
    const workday = counts(key, info, official, adjustedCount);
    const label = official ? (TYPE_LABELS[info.type] ?? '工作日') : workday ? '工作日' : '周末';
    const holidayName = official ? info.holidayName : null;
    const note = official ? null : `该${FALLBACK_NOTE}`;
    const verdict = workday ? '工作日' : '非工作日';
    const copy = [key, verdict, label];
    if (holidayName) copy.push(`关联 ${holidayName}`);
    if (note) copy.push(note);
    return ok({
        workday,
        label,
        holidayName,
        note,
        headline: `${workday ? '是工作日' : '非工作日'} · ${label}`,
        copy: copy.join(' · '),
    });
}

export interface RangeAnswer {
    workdays: number;
    restDays: number;
    holidays: { date: string; name: string }[];
    adjusted: { date: string; related: string }[];
    note: string | null;
    copy: string;
}

export function countRange(startText: string, endText: string, adjustedCount: boolean): ToolResult<RangeAnswer> {
    const start = readCalendarDate(startText);
    const end = readCalendarDate(endText);
    if (!start || !end) return fail('请输入有效的起止日期（YYYY-MM-DD）');
    const from = dayNumber(start);
    const to = dayNumber(end);
    if (from > to) return fail('起始日期不能晚于结束日期');

    let workdays = 0;
    let restDays = 0;
    const holidays: RangeAnswer['holidays'] = [];
    const adjusted: RangeAnswer['adjusted'] = [];
    const uncovered = new Set<number>();
    const officialYears = new Map<number, boolean>();
    for (let day = from; day <= to; day++) {
        const date = dateOfDayNumber(day);
        const key = formatIsoDate(date);
        let official = officialYears.get(date.year);
        if (official === undefined) {
            official = hasOfficialSchedule(date.year);
            officialYears.set(date.year, official);
        }
        const info = classifyDay(key);
        if (counts(key, info, official, adjustedCount)) workdays++;
        else restDays++;
        if (!official) uncovered.add(date.year);
        else if (info.type === 'holiday' && info.holidayName) holidays.push({ date: key, name: info.holidayName });
        else if (info.type === 'adjusted-workday') adjusted.push({ date: key, related: info.holidayName ?? '调休' });
    }
    const note =
        uncovered.size === 0
            ? null
            : [...uncovered]
                  .sort((a, b) => a - b)
                  .map((year) => `${year}${FALLBACK_NOTE}`)
                  .join('；');
    const copy = [`${formatIsoDate(start)} → ${formatIsoDate(end)}`, `工作日 ${workdays}`, `休息日 ${restDays}`];
    if (holidays.length > 0) copy.push(`假日：${holidays.map((h) => `${h.date}${h.name}`).join('、')}`);
    if (adjusted.length > 0) copy.push(`调休：${adjusted.map((a) => a.date).join('、')}`);
    if (note) copy.push(note);
    return ok({ workdays, restDays, holidays, adjusted, note, copy: copy.join('\n') });
}
