// Common working hours of several cities on one day, in half-hour slots of Beijing time.
import { dayDiff } from '../../views/dates/dateText';
import { fail, ok, type ToolResult } from '../kit/types';
import { readCalendarDate } from './calendar';
import { instantOfWallTime, wallDate, wallMinutes, wallTimeIn } from './zoned';

export interface City {
    id: string;
    label: string;
    zone: string;
}

export const CITIES: readonly City[] = [
    { id: 'beijing', label: '北京', zone: 'Asia/Shanghai' },
    { id: 'hongkong', label: '香港', zone: 'Asia/Hong_Kong' },
    { id: 'tokyo', label: '东京', zone: 'Asia/Tokyo' },
    { id: 'singapore', label: '新加坡', zone: 'Asia/Singapore' },
    { id: 'sydney', label: '悉尼', zone: 'Australia/Sydney' },
    { id: 'dubai', label: '迪拜', zone: 'Asia/Dubai' },
    { id: 'london', label: '伦敦', zone: 'Europe/London' },
    { id: 'paris', label: '巴黎', zone: 'Europe/Paris' },
    { id: 'berlin', label: '柏林', zone: 'Europe/Berlin' },
    { id: 'newyork', label: '纽约', zone: 'America/New_York' },
    { id: 'la', label: '洛杉矶', zone: 'America/Los_Angeles' },
    { id: 'toronto', label: '多伦多', zone: 'America/Toronto' },
    { id: 'saopaulo', label: '圣保罗', zone: 'America/Sao_Paulo' },
    { id: 'capetown', label: '开普敦', zone: 'Africa/Johannesburg' },
];

export const DEFAULT_CITIES = ['beijing', 'london', 'newyork'];
const BASE_ZONE = 'Asia/Shanghai';

export interface MeetingInput {
    /** YYYY-MM-DD, Beijing. */
    date: string;
    /** H:MM or HH:MM, Beijing. */
    time: string;
    workStart: string;
    workEnd: string;
    cityIds: readonly string[];
}

export interface CityRow {
    label: string;
    /** YYYY-MM-DD HH:MM. */
    local: string;
    /** 当天, 前一天, 后 2 天 … */
    relative: string;
}

export interface Slot {
    start: string;
    end: string;
    full: boolean;
    /** Labels of the cities outside their working hours. */
    outside: string[];
}

export interface MeetingPlan {
    rows: CityRow[];
    full: Slot[];
    partial: Slot[];
    /** Cities a partial slot needs. */
    quorum: number;
    cityCount: number;
    /** What the tool shows under the table: a heading and its slots (or its note). */
    summary: { heading: string; items: string[] };
    /** What "复制会议时间" copies. */
    copy: string;
}

const TIME = /^(\d{1,2}):(\d{2})$/;

/** Minutes after midnight, or null unless H:MM / HH:MM within 0:00–23:59. */
export function readClock(text: string): number | null {
    const match = TIME.exec(text.trim());
    if (!match) return null;
    const hours = Number(match[1]);
    const minutes = Number(match[2]);
    return hours <= 23 && minutes <= 59 ? hours * 60 + minutes : null;
}

const clockText = (minutes: number) =>
    `${String(Math.floor(minutes / 60) % 24).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`;

function relativeDay(days: number): string {
    if (days === 0) return '当天';
    if (days === -1) return '前一天';
    if (days === 1) return '后一天';
    return days < 0 ? `前 ${-days} 天` : `后 ${days} 天`;
}

const inside = (minutes: number, start: number, end: number) =>
    start < end ? minutes >= start && minutes < end : minutes >= start || minutes < end;

/** Consecutive slots with the same fullness and the same cities outside become one range. */
export function mergeSlots(slots: readonly Slot[]): Slot[] {
    const merged: Slot[] = [];
    for (const slot of slots) {
        const last = merged.at(-1);
        if (last && last.end === slot.start && last.full === slot.full && last.outside.join() === slot.outside.join()) {
            merged[merged.length - 1] = { ...last, end: slot.end };
        } else {
            merged.push({ ...slot, outside: [...slot.outside] });
        }
    }
    return merged;
}

const slotText = (slot: Slot) => `${slot.start}–${slot.end}`;

export function planMeeting(input: MeetingInput): ToolResult<MeetingPlan> {
    const date = readCalendarDate(input.date);
    if (!date) return fail('请输入有效日期（YYYY-MM-DD）');
    const base = readClock(input.time);
    if (base === null) return fail('请输入有效基准时间（HH:mm）');
    const workStart = readClock(input.workStart);
    const workEnd = readClock(input.workEnd);
    if (workStart === null || workEnd === null) return fail('请输入有效工作时段');
    if (workStart === workEnd) return fail('工作时段起止不能相同');
    const cities = CITIES.filter((city) => input.cityIds.includes(city.id));
    if (cities.length === 0) return fail('请至少选择一个城市');

    const baseDate = wallDate({ ...date, hour: 0, minute: 0, second: 0 });
    const atBeijing = (minutes: number) =>
        instantOfWallTime({ ...date, hour: Math.floor(minutes / 60), minute: minutes % 60, second: 0 }, BASE_ZONE);

    const baseInstant = atBeijing(base);
    const rows = cities.map((city) => {
        const wall = wallTimeIn(baseInstant, city.zone);
        const localDate = wallDate(wall);
        return {
            label: city.label,
            local: `${localDate} ${wallMinutes(wall)}`,
            relative: relativeDay(dayDiff(baseDate, localDate)),
        };
    });

    const quorum = Math.max(2, Math.ceil((cities.length * 2) / 3));
    const full: Slot[] = [];
    const partial: Slot[] = [];
    for (let start = 0; start < 24 * 60; start += 30) {
        const instant = atBeijing(start);
        const outside = cities
            .filter((city) => {
                const wall = wallTimeIn(instant, city.zone);
                return !inside(wall.hour * 60 + wall.minute, workStart, workEnd);
            })
            .map((city) => city.label);
        const slot = { start: clockText(start), end: clockText(start + 30), full: outside.length === 0, outside };
        if (slot.full) full.push(slot);
        else if (cities.length - outside.length >= quorum) partial.push(slot);
    }

    const plan = { rows, full, partial, quorum, cityCount: cities.length };
    return ok({ ...plan, summary: summaryOf(plan), copy: copyTextOf(plan, input.date.trim(), clockText(base)) });
}

type PlanCore = Pick<MeetingPlan, 'rows' | 'full' | 'partial' | 'quorum' | 'cityCount'>;

function summaryOf({ full, partial }: PlanCore): MeetingPlan['summary'] {
    if (full.length > 0) return { heading: '共同工作空档（全部城市）', items: full.map(slotText) };
    if (partial.length === 0) return { heading: '无完全共同时段', items: ['当日无可用重合时段'] };
    return {
        heading: `无完全共同时段；以下为 ≥ 2/3 城市重合（共 ${partial.length} 段）`,
        items: partial
            .slice(0, 16)
            .map((slot) => (slot.outside.length > 0 ? `${slotText(slot)} · 不在：${slot.outside.join('、')}` : slotText(slot))),
    };
}

function copyTextOf(plan: PlanCore, date: string, time: string): string {
    const lines = [`会议建议（基准 ${date} ${time} 北京时间）`];
    for (const row of plan.rows) {
        lines.push(`${row.label}：${row.local}${row.relative === '当天' ? '' : `（${row.relative}）`}`);
    }
    if (plan.full.length > 0) {
        lines.push('共同工作空档（全部城市）：');
        for (const slot of mergeSlots(plan.full)) lines.push(`  ${slotText(slot)}`);
    } else if (plan.partial.length > 0) {
        lines.push(`部分重合（≥ ${plan.quorum}/${plan.cityCount} 城市）：`);
        for (const slot of mergeSlots(plan.partial).slice(0, 12)) {
            const away = slot.outside.length > 0 ? `（不在：${slot.outside.join('、')}）` : '';
            lines.push(`  ${slotText(slot)}${away}`);
        }
    } else {
        lines.push('当日无可用重合时段');
    }
    return lines.join('\n');
}
