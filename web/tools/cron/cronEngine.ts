// Classic five-field cron (minute hour day-of-month month day-of-week) with an optional leading
// seconds field, matched against the device's local time. Names of months and weekdays are not
// supported. Bounds and steps are runs of digits only, so an empty item fails instead of
// reading as 0.
import { formatIsoDate, splitLocalDate } from '../../core/work/dates';

/** Minutes examined by the next-run search: 366 days. */
export const SEARCH_MINUTES = 366 * 1440;
const MINUTE_MS = 60_000;

const DIGITS = /^\d+$/;
const RANGE = /^(\d+)-(\d+)$/;

/** The local fields a cron expression is matched against; month 1–12, weekday 0 = Sunday. */
export interface CronTime {
    second?: number;
    minute: number;
    hour: number;
    day: number;
    month: number;
    weekday: number;
}

function itemMatches(item: string, value: number, min: number, max: number): boolean {
    const slash = item.indexOf('/');
    const base = slash === -1 ? item : item.slice(0, slash);
    let step = 1;
    if (slash !== -1) {
        const text = item.slice(slash + 1);
        if (!DIGITS.test(text)) return false;
        step = Number(text);
        if (step <= 0) return false;
    }
    let start: number;
    let end: number;
    if (base === '*') {
        start = min;
        end = max;
    } else {
        const range = RANGE.exec(base);
        if (range) {
            start = Number(range[1]);
            end = Number(range[2]);
        } else if (DIGITS.test(base)) {
            start = end = Number(base);
        } else {
            return false;
        }
    }
    return value >= start && value <= end && (value - start) % step === 0;
}

/** Whether any comma-separated item of the field covers the value. */
export function cronFieldMatches(field: string, value: number, min: number, max: number): boolean {
    return field.split(',').some((item) => itemMatches(item.trim(), value, min, max));
}

// One field as the set of values it matches within its range.
function valuesOf(field: string, min: number, max: number): boolean[] {
    const set: boolean[] = [];
    for (let v = 0; v <= max; v++) set.push(v >= min && cronFieldMatches(field, v, min, max));
    return set;
}

interface CompiledCron {
    minute: boolean[];
    hour: boolean[];
    day: boolean[];
    month: boolean[];
    /** Index 0–6; Sunday also when the field names 7. */
    weekday: boolean[];
    dayStar: boolean;
    weekdayStar: boolean;
}

function compile(fields: readonly string[]): CompiledCron {
    const [minute = '', hour = '', day = '', month = '', weekday = ''] = fields;
    const weekdays = valuesOf(weekday, 0, 7);
    weekdays[0] = weekdays[0] || weekdays[7] === true;
    return {
        minute: valuesOf(minute, 0, 59),
        hour: valuesOf(hour, 0, 23),
        day: valuesOf(day, 1, 31),
        month: valuesOf(month, 1, 12),
        weekday: weekdays.slice(0, 7),
        dayStar: day === '*',
        weekdayStar: weekday === '*',
    };
}

function compiledMatches(c: CompiledCron, t: CronTime): boolean {
    if (!c.minute[t.minute] || !c.hour[t.hour] || !c.month[t.month]) return false;
    if (c.dayStar && c.weekdayStar) return true;
    if (c.dayStar) return c.weekday[t.weekday] === true;
    if (c.weekdayStar) return c.day[t.day] === true;
    return c.day[t.day] === true || c.weekday[t.weekday] === true;
}

/**
 * Whether the local time matches the five fields. Both day fields restricted: either one
 * suffices; only one restricted: that one decides.
 */
export function cronMatches(fields: readonly string[], time: CronTime): boolean {
    return compiledMatches(compile(fields), time);
}

/** The expression's fields, or null unless there are five or six. */
export function splitCron(expression: string): string[] | null {
    const trimmed = expression.trim();
    if (trimmed === '') return null;
    const fields = trimmed.split(/\s+/);
    return fields.length === 5 || fields.length === 6 ? fields : null;
}

/**
 * The first matching time after `start`, searched minute by minute over a year; with a
 * seconds field the first matching second of a matching minute. Null when nothing matches.
 */
export function nextCronRun(expression: string, start: Date = new Date()): Date | null {
    const fields = splitCron(expression);
    if (!fields) return null;
    const withSeconds = fields.length === 6;
    const cron = compile(withSeconds ? fields.slice(1) : fields);
    // Every searched minute begins after the start, so its first matching second is the answer.
    let second = 0;
    if (withSeconds) {
        second = -1;
        for (let s = 0; s <= 59 && second < 0; s++) {
            if (cronFieldMatches(fields[0]!, s, 0, 59)) second = s;
        }
    }
    // Whole minutes are counted in epoch time: a local-time setter would put a start in the
    // repeated hour of a fall-back back into its first pass, and the search would loop there.
    const from = start.getTime() - start.getSeconds() * 1000 - start.getMilliseconds() + MINUTE_MS;
    const probe = new Date(from);
    const time: CronTime = { minute: 0, hour: 0, day: 0, month: 0, weekday: 0 };
    for (let i = 0; i < SEARCH_MINUTES; i++) {
        const at = from + i * MINUTE_MS;
        probe.setTime(at);
        time.minute = probe.getMinutes();
        time.hour = probe.getHours();
        time.day = probe.getDate();
        time.month = probe.getMonth() + 1;
        time.weekday = probe.getDay();
        if (second >= 0 && compiledMatches(cron, time)) return new Date(at + second * 1000);
    }
    return null;
}

const pad2 = (n: number) => String(n).padStart(2, '0');

/** YYYY-MM-DD HH:MM:SS in local time. */
export function formatLocalTime(time: Date): string {
    const clock = `${pad2(time.getHours())}:${pad2(time.getMinutes())}:${pad2(time.getSeconds())}`;
    return `${formatIsoDate(splitLocalDate(time))} ${clock}`;
}
