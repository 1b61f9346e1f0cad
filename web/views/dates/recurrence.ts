// Reminder rules: how a stored rule is normalised, labelled, turned into its current or next
// occurrence, and built from the editor's inputs.
import { formatIsoDate } from '../../core/work/dates';
import {
    addDays,
    clampDay,
    isoWeekdayOf,
    nextWeekdayOnOrAfter,
    parseIsoDate,
    quarterBoundary,
    toIntegerOr,
} from './dateText';
import { weekdayLabels, type QuarterMode, type RecurrenceKind } from './labels';

/** The rule stored with a reminder; only the fields of the reminder's kind are read. */
export interface RecurrenceRule {
    date?: string;
    weekday?: number;
    endWeekday?: number | null;
    day?: number;
    endDay?: number | null;
    month?: number;
    quarterMode?: QuarterMode | string;
    [other: string]: unknown;
}

export interface Occurrence {
    remindYmd: string;
    endYmd: string | null;
    ruleLabel: string;
}

export interface CountdownRuleInputs {
    date?: string | null;
    weekday?: number | null;
    endWeekday?: number | null;
    day?: number | null;
    endDay?: number | null;
    month?: number | null;
    quarterMode?: QuarterMode | null;
}

const MONTHS_AHEAD = 36;
const QUARTERS_AHEAD = 24;
const YEARS_AHEAD = 8;

const isPresent = (value: unknown) => value !== null && value !== undefined;
const limit = (value: number, low: number, high: number) => Math.min(Math.max(value, low), high);
/** A stored number field: its integer, or the fallback when absent or not a number. */
const field = (value: unknown, fallback: number) =>
    isPresent(value) ? toIntegerOr(value, fallback) : fallback;

function asRule(value: unknown): RecurrenceRule {
    return typeof value === 'object' && value !== null && !Array.isArray(value)
        ? (value as RecurrenceRule)
        : {};
}

function ymd(year: number, month: number, day: number): string {
    return formatIsoDate({ year, month, day });
}

function shiftMonth(year: number, month: number, by: number): [number, number] {
    const index = year * 12 + month - 1 + by;
    return [Math.floor(index / 12), (((index % 12) + 12) % 12) + 1];
}

/** The day clamped into the month, or into the month after it for a range that wraps. */
function dayIn(year: number, month: number, day: number, wraps: boolean): string {
    const [y, m] = shiftMonth(year, month, wraps ? 1 : 0);
    return ymd(y, m, clampDay(y, m, day));
}

export function defaultRuleForDate(date: string | null | undefined, kind: string): RecurrenceRule {
    if (kind === 'once') return typeof date === 'string' ? { date } : {};
    let parts;
    try {
        parts = parseIsoDate(date as string);
    } catch {
        return {};
    }
    switch (kind) {
        case 'weekly':
            return { weekday: isoWeekdayOf(date as string) };
        case 'monthly':
            return { day: parts.day };
        case 'quarterly':
            return { quarterMode: 'md', month: parts.month, day: parts.day };
        case 'yearly':
            return { month: parts.month, day: parts.day };
        default:
            return {};
    }
}

export function normalizeCountdownRule(reminder: {
    targetDate?: string | null;
    recurrence?: string | null;
    rule?: unknown;
}): RecurrenceRule {
    const rule = asRule(reminder.rule);
    const hasDate = isPresent(rule.date) && String(rule.date) !== '';
    const hasMode = typeof rule.quarterMode === 'string' && rule.quarterMode !== '';
    if (
        !hasDate &&
        !isPresent(rule.weekday) &&
        !isPresent(rule.day) &&
        !isPresent(rule.month) &&
        !hasMode
    ) {
        return defaultRuleForDate(reminder.targetDate, reminder.recurrence ?? '');
    }
    const normalized: RecurrenceRule = {};
    if (hasDate) normalized.date = String(rule.date);
    if (isPresent(rule.weekday)) normalized.weekday = toIntegerOr(rule.weekday, 1);
    normalized.endWeekday = isPresent(rule.endWeekday)
        ? toIntegerOr(rule.endWeekday, toIntegerOr(rule.weekday, 1))
        : null;
    if (isPresent(rule.day)) normalized.day = toIntegerOr(rule.day, 1);
    normalized.endDay = isPresent(rule.endDay)
        ? toIntegerOr(rule.endDay, toIntegerOr(rule.day, 1))
        : null;
    if (isPresent(rule.month)) normalized.month = toIntegerOr(rule.month, 1);
    if (rule.quarterMode !== undefined) normalized.quarterMode = rule.quarterMode;
    return normalized;
}

/** The end of a range, when the rule has one that differs from its start. */
function storedEnd(rule: RecurrenceRule, start: unknown): unknown {
    return isPresent(rule.endDay) && rule.endDay !== start ? rule.endDay : null;
}

export function formatRuleLabel(kind: string, rule: RecurrenceRule): string {
    const r = asRule(rule);
    switch (kind) {
        case 'once':
            return isPresent(r.date) && String(r.date) !== '' ? String(r.date) : '一次性';
        case 'weekly': {
            const w = r.weekday ?? 1;
            const name = (value: unknown) => weekdayLabels[value as number] ?? `周${String(value)}`;
            return isPresent(r.endWeekday) && r.endWeekday !== w
                ? `每${name(w)}–${name(r.endWeekday)}`
                : `每${name(w)}`;
        }
        case 'monthly': {
            const d = r.day ?? 1;
            const e = storedEnd(r, d);
            return e === null ? `每月 ${d} 号` : `每月 ${d}–${String(e)} 号`;
        }
        case 'quarterly': {
            const mode = r.quarterMode || 'md';
            if (mode === 'start') return '每季初';
            if (mode === 'end') return '每季末';
            const m = r.month ?? 1;
            const d = r.day ?? 1;
            const e = storedEnd(r, d);
            return e === null ? `每季 ${m}/${d}` : `每季 ${m}/${d}–${String(e)}`;
        }
        default: {
            const m = r.month ?? 1;
            const d = r.day ?? 1;
            const e = storedEnd(r, d);
            if (e === null) return `每年 ${m}/${d}`;
            // A range such as 12/25–1/5 ends in the following month, and the label says so.
            const endMonth =
                Number(e) < Number(d) ? (limit(field(m, 1), 1, 12) % 12) + 1 : m;
            return `每年 ${m}/${d}–${endMonth}/${String(e)}`;
        }
    }
}

interface Found {
    remindYmd: string;
    endYmd: string | null;
}

function weeklyOccurrence(rule: RecurrenceRule, today: string): Found {
    const w = limit(field(rule.weekday, 1), 1, 7);
    const e = isPresent(rule.endWeekday) ? limit(field(rule.endWeekday, w), 1, 7) : w;
    const end = e !== w ? e : null;
    let start: string | null = null;
    for (let back = 0; back < 7 && start === null; back++) {
        const day = addDays(today, -back);
        if (isoWeekdayOf(day) === w) start = day;
    }
    if (start !== null) {
        const close = end !== null ? nextWeekdayOnOrAfter(start, end) : start;
        if (close >= today) return { remindYmd: start, endYmd: close !== start ? close : null };
    }
    const next = nextWeekdayOnOrAfter(today, w);
    const close = end !== null ? nextWeekdayOnOrAfter(next, end) : next;
    return { remindYmd: next, endYmd: close !== next ? close : null };
}

/** Start and end days of a monthly, quarterly "md" or yearly rule. */
function dayRange(rule: RecurrenceRule): { d: number; e: number | null; wraps: boolean } {
    const d = limit(field(rule.day, 1), 1, 31);
    const raw = isPresent(rule.endDay) ? limit(field(rule.endDay, d), 1, 31) : d;
    const e = raw !== d ? raw : null;
    return { d, e, wraps: e !== null && e < d };
}

/**
 * Walks periods of stepMonths months from the one starting at (year, month) and returns the
 * first candidate whose end (or start, without an end) is on or after today.
 */
function firstCurrent(
    today: string,
    [year, month]: [number, number],
    stepMonths: number,
    periods: number,
    candidate: (year: number, month: number) => Found,
): Found | null {
    for (let i = 0; i < periods; i++) {
        const found = candidate(year, month);
        if ((found.endYmd ?? found.remindYmd) >= today) return found;
        [year, month] = shiftMonth(year, month, stepMonths);
    }
    return null;
}

function monthlyOccurrence(rule: RecurrenceRule, today: string): Found | null {
    const t = parseIsoDate(today);
    const { d, e, wraps } = dayRange(rule);
    // A range that wraps may have begun last month and still be running.
    const first = shiftMonth(t.year, t.month, wraps ? -1 : 0);
    return firstCurrent(today, first, 1, MONTHS_AHEAD + (wraps ? 1 : 0), (year, month) => {
        const start = ymd(year, month, clampDay(year, month, d));
        const end = e !== null ? dayIn(year, month, e, wraps) : null;
        return { remindYmd: start, endYmd: end !== start ? end : null };
    });
}

function quarterlyOccurrence(rule: RecurrenceRule, today: string): Found | null {
    const t = parseIsoDate(today);
    const mode = rule.quarterMode || 'md';
    const boundary = mode === 'start' || mode === 'end' ? mode : null;
    const place = isPresent(rule.month) ? ((limit(field(rule.month, 1), 1, 12) - 1) % 3) + 1 : 1;
    const { d, e, wraps } = boundary ? { d: 1, e: null, wraps: false } : dayRange(rule);
    const quarterStart = t.month - ((t.month - 1) % 3);
    const first = shiftMonth(t.year, quarterStart, wraps ? -3 : 0);
    return firstCurrent(today, first, 3, QUARTERS_AHEAD + (wraps ? 1 : 0), (year, firstMonth) => {
        if (boundary) {
            const quarter = (firstMonth - 1) / 3 + 1;
            return { remindYmd: quarterBoundary(year, quarter, boundary), endYmd: null };
        }
        const month = firstMonth + place - 1;
        const start = ymd(year, month, clampDay(year, month, d));
        const end = e !== null ? dayIn(year, month, e, wraps) : null;
        return { remindYmd: start, endYmd: end !== start ? end : null };
    });
}

function yearlyOccurrence(rule: RecurrenceRule, today: string): Found | null {
    const t = parseIsoDate(today);
    const m = limit(field(rule.month, 1), 1, 12);
    const { d, e, wraps } = dayRange(rule);
    const first: [number, number] = [wraps ? t.year - 1 : t.year, m];
    return firstCurrent(today, first, 12, YEARS_AHEAD + (wraps ? 1 : 0), (year) => ({
        remindYmd: ymd(year, m, clampDay(year, m, d)),
        // Unlike monthly and quarterly, a yearly end clamped onto its start is kept.
        endYmd: e !== null ? dayIn(year, m, e, wraps) : null,
    }));
}

export function nextOccurrence(
    kind: string,
    rule: RecurrenceRule | null | undefined,
    today: string,
    targetDate?: string | null,
): Occurrence {
    const given = asRule(rule);
    const used: RecurrenceRule =
        Object.keys(given).length > 0
            ? given
            : isPresent(targetDate)
              ? defaultRuleForDate(targetDate, kind)
              : {};
    if (kind === 'once') {
        const date =
            isPresent(used.date) && String(used.date) !== ''
                ? String(used.date)
                : targetDate || today;
        return {
            remindYmd: date,
            endYmd: null,
            ruleLabel: formatRuleLabel('once', { ...used, date }),
        };
    }
    const todayText = formatIsoDate(parseIsoDate(today));
    let found: Found | null;
    if (kind === 'weekly') found = weeklyOccurrence(used, todayText);
    else if (kind === 'monthly') found = monthlyOccurrence(used, todayText);
    else if (kind === 'quarterly') found = quarterlyOccurrence(used, todayText);
    else found = yearlyOccurrence(used, todayText);
    return {
        remindYmd: found?.remindYmd ?? todayText,
        endYmd: found?.endYmd ?? null,
        ruleLabel: formatRuleLabel(kind, used),
    };
}

export function buildCountdownRule(
    kind: RecurrenceKind,
    inputs: CountdownRuleInputs,
    today: string,
): { rule: RecurrenceRule; targetDate: string } {
    let rule: RecurrenceRule;
    switch (kind) {
        case 'once':
            rule = { date: inputs.date || today };
            break;
        case 'weekly':
            rule = { weekday: inputs.weekday ?? 1, endWeekday: inputs.endWeekday ?? null };
            break;
        case 'monthly':
            rule = { day: inputs.day ?? 1, endDay: inputs.endDay ?? null };
            break;
        case 'quarterly':
            // The editor starts at "start"; a stored rule without a mode reads as "md".
            rule = { quarterMode: inputs.quarterMode || 'start' };
            if (isPresent(inputs.month)) rule.month = inputs.month as number;
            if (isPresent(inputs.day)) rule.day = inputs.day as number;
            rule.endDay = inputs.endDay ?? null;
            break;
        default:
            rule = {
                month: inputs.month ?? 1,
                day: inputs.day ?? 1,
                endDay: inputs.endDay ?? null,
            };
    }
    return { rule, targetDate: nextOccurrence(kind, rule, today).remindYmd };
}
