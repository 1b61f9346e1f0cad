import { fail, ok, type ToolResult } from '../types';

/** A moment as the time tools show it. */
export interface MomentFields {
    date: Date;
    /** Milliseconds divided by 1,000, rounded down. */
    seconds: number;
    millis: number;
    /** ISO 8601 in UTC with milliseconds and "Z". */
    utc: string;
    /** Local date and time in the user's locale form. */
    local: string;
}

function moment(date: Date): MomentFields {
    const millis = date.getTime();
    return {
        date,
        seconds: Math.floor(millis / 1000),
        millis,
        utc: date.toISOString(),
        local: date.toLocaleString(),
    };
}

const validDate = (date: Date) => Number.isFinite(date.getTime());

/** The local date and time that many seconds after the epoch, or nothing. */
export function epochSecondsToLocal(value: unknown): string | undefined {
    if (typeof value !== 'number' || !Number.isFinite(value)) return undefined;
    const date = new Date(value * 1000);
    return validDate(date) ? date.toLocaleString() : undefined;
}

const SIGNED_DIGITS = /^-?\d+$/;

/** 10 digits are seconds, 13 digits milliseconds; an optional "-" goes before 1970. */
export function parseTimestamp(input: string | number): ToolResult<MomentFields> {
    const text = typeof input === 'number' ? String(input) : input.trim();
    if (text === '') return fail('请先输入时间戳');
    if (!SIGNED_DIGITS.test(text)) return fail('时间戳必须是数字');
    const digits = text.startsWith('-') ? text.length - 1 : text.length;
    if (digits !== 10 && digits !== 13) return fail('请输入 10 位秒级或 13 位毫秒级时间戳');
    const value = Number(text);
    const millis = digits === 10 ? value * 1000 : value;
    if (!Number.isFinite(millis)) return fail('时间戳无效');
    const date = new Date(millis);
    if (!validDate(date)) return fail('时间戳无效');
    return ok(moment(date));
}

/**
 * An ISO 8601 date (midnight UTC) or date-time (local time when it has no offset), or any
 * other form the platform's date parser takes.
 */
export function parseDateInput(text: string): ToolResult<MomentFields> {
    const trimmed = text.trim();
    if (trimmed === '') return fail('请先输入日期');
    const date = new Date(trimmed);
    return validDate(date) ? ok(moment(date)) : fail('日期格式不正确');
}

const TIMESTAMP_SHAPE = /^(\d{10}|\d{13})$/;
const ISO_DATE_START = /^\d{4}-\d{2}-\d{2}/;

export function looksLikeTimestampOrDate(text: string): boolean {
    const trimmed = text.trim();
    if (TIMESTAMP_SHAPE.test(trimmed)) return true;
    return ISO_DATE_START.test(trimmed) && parseDateInput(trimmed).ok;
}
