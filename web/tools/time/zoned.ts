// Wall-clock time in IANA time zones through the platform's Intl date formatting.
import { formatIsoDate } from '../../core/work/dates';

export interface WallTime {
    year: number;
    month: number;
    day: number;
    hour: number;
    minute: number;
    second: number;
}

const formatters = new Map<string, Intl.DateTimeFormat>();

/** Throws a RangeError for a zone the platform does not know. */
function formatterFor(zone: string): Intl.DateTimeFormat {
    let formatter = formatters.get(zone);
    if (!formatter) {
        formatter = new Intl.DateTimeFormat('en-US', {
            timeZone: zone,
            calendar: 'gregory',
            numberingSystem: 'latn',
            year: 'numeric',
            month: 'numeric',
            day: 'numeric',
            hour: 'numeric',
            minute: 'numeric',
            second: 'numeric',
            hourCycle: 'h23',
            era: 'short',
        });
        formatters.set(zone, formatter);
    }
    return formatter;
}

/** The wall-clock fields of the instant in the zone. */
export function wallTimeIn(instant: number | Date, zone: string): WallTime {
    const fields: Record<string, string> = {};
    for (const part of formatterFor(zone).formatToParts(instant)) fields[part.type] = part.value;
    const year = Number(fields.year);
    return {
        // "BC" years count back from 1, as proleptic years count back from 0
        year: fields.era === 'BC' ? 1 - year : year,
        month: Number(fields.month),
        day: Number(fields.day),
        // some engines write midnight as 24 even in a 23-hour cycle
        hour: Number(fields.hour) % 24,
        minute: Number(fields.minute),
        second: Number(fields.second),
    };
}

const pad2 = (n: number) => String(n).padStart(2, '0');

export const wallDate = (wall: WallTime) => formatIsoDate(wall);
export const wallClock = (wall: WallTime) => `${pad2(wall.hour)}:${pad2(wall.minute)}:${pad2(wall.second)}`;
export const wallMinutes = (wall: WallTime) => `${pad2(wall.hour)}:${pad2(wall.minute)}`;

/** YYYY-MM-DD HH:MM:SS in the zone. */
export function formatInZone(instant: number | Date, zone: string): string {
    const wall = wallTimeIn(instant, zone);
    return `${wallDate(wall)} ${wallClock(wall)}`;
}

const asUtc = (wall: WallTime) => {
    const date = new Date(0);
    date.setUTCFullYear(wall.year, wall.month - 1, wall.day);
    date.setUTCHours(wall.hour, wall.minute, wall.second, 0);
    return date.getTime();
};

/**
 * The instant at which the zone's clock shows the wall time: the guess is moved by the
 * difference between the wanted and the shown wall time, three times.
 */
export function instantOfWallTime(wall: WallTime, zone: string): number {
    const wanted = asUtc(wall);
    let guess = wanted;
    for (let i = 0; i < 3; i++) guess += wanted - asUtc(wallTimeIn(guess, zone));
    return guess;
}

/** Whether the platform knows the zone. */
export function isKnownZone(zone: string): boolean {
    try {
        formatterFor(zone);
        return true;
    } catch {
        return false;
    }
}
