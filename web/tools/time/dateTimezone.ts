// The difference between two moments, and the current time in a few zones.
import { formatIsoDate } from '../../core/work/dates';
import { wallClock, wallTimeIn } from './zoned';

export const ZONES = [
    'Asia/Shanghai',
    'Asia/Tokyo',
    'Asia/Singapore',
    'Asia/Hong_Kong',
    'UTC',
    'America/New_York',
    'America/Los_Angeles',
    'Europe/London',
    'Europe/Paris',
] as const;

const MINUTE = 60_000;

/** Today's date in UTC, YYYY-MM-DD. */
export const utcToday = (now: number) => formatIsoDate(wallTimeIn(now, 'UTC'));

/** "相差 1 天 2 小时 3 分钟（终点在起点之后）", "同一时刻", or the hint for a bad field. */
export function describeMomentGap(start: string, end: string): string {
    const from = Date.parse(start.trim());
    const to = Date.parse(end.trim());
    if (Number.isNaN(from) || Number.isNaN(to)) return '请输入有效日期（如 2026-09-29）';
    if (from === to) return '同一时刻';
    const minutes = Math.floor(Math.abs(to - from) / MINUTE);
    const days = Math.floor(minutes / 1440);
    const hours = Math.floor((minutes % 1440) / 60);
    return `相差 ${days} 天 ${hours} 小时 ${minutes % 60} 分钟（终点在起点之${to > from ? '后' : '前'}）`;
}

const zoneFormats = new Map<string, Intl.DateTimeFormat>();

/** zh-CN date and time, two-digit fields, 24-hour clock and the short zone name; "无效时区" else. */
export function zoneClock(now: number, zone: string): string {
    try {
        let format = zoneFormats.get(zone);
        if (!format) {
            format = new Intl.DateTimeFormat('zh-CN', {
                timeZone: zone,
                year: 'numeric',
                month: '2-digit',
                day: '2-digit',
                hour: '2-digit',
                minute: '2-digit',
                second: '2-digit',
                hourCycle: 'h23',
                timeZoneName: 'short',
            });
            zoneFormats.set(zone, format);
        }
        return format.format(now);
    } catch {
        return '无效时区';
    }
}

export const WORLD_CLOCKS = [
    { label: '上海', zone: 'Asia/Shanghai' },
    { label: '东京', zone: 'Asia/Tokyo' },
    { label: '伦敦', zone: 'Europe/London' },
    { label: '纽约', zone: 'America/New_York' },
    { label: '洛杉矶', zone: 'America/Los_Angeles' },
    { label: 'UTC', zone: 'UTC' },
] as const;

/** HH:MM:SS in the zone. */
export const clockIn = (now: number, zone: string) => wallClock(wallTimeIn(now, zone));
