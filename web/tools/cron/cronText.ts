// What the two cron tools say about an expression: the field-by-field reading of `cron`, and
// the presets, validation and one-line explanation of `cron-builder`.
import { fail, ok, type ToolResult } from '../kit/types';
import { formatLocalTime, nextCronRun, splitCron } from './cronEngine';

export const FIELD_LABELS = ['分', '时', '日', '月', '周'] as const;
const EVERY_UNIT = ['分钟', '小时', '天', '月', '周的每一天'] as const;
const STEP_UNIT = ['分钟', '小时', '天', '个月', '天'] as const;
const WEEKDAY_NAMES = ['日', '一', '二', '三', '四', '五', '六'] as const;

export const CRON_SHAPE_HINT = '写成 5 段：分 时 日 月 周';

/** One field of the last five read aloud; index 0 is the minute, 4 the weekday. */
export function explainCronField(field: string, index: number): string {
    if (field === '*') return `每一${EVERY_UNIT[index]}`;
    if (field.startsWith('*/')) return `每 ${field.slice(2)} ${STEP_UNIT[index]}`;
    if (index === 4) {
        return field
            .split(',')
            .map((item) => {
                const name = /^\d+$/.test(item) ? WEEKDAY_NAMES[Number(item)] : undefined;
                return `周${name ?? item}`;
            })
            .join('、');
    }
    return field;
}

export interface CronReading {
    /** "下次执行 …（本地时间）". */
    next: string;
    /** "分：…" to "周：…". */
    lines: string[];
}

/** The next run and the reading of the expression, or null when it is not 5 or 6 fields. */
export function readCron(expression: string, now: Date): CronReading | null {
    const fields = splitCron(expression);
    if (!fields) return null;
    const run = nextCronRun(expression, now);
    const last = fields.slice(-5);
    return {
        next: `下次执行 ${run ? formatLocalTime(run) : '一年内没有'}（本地时间）`,
        lines: last.map((field, i) => `${FIELD_LABELS[i]}：${explainCronField(field, i)}`),
    };
}

export type CronFields = readonly [minute: string, hour: string, day: string, month: string, weekday: string];

export interface CronPreset {
    id: string;
    label: string;
    fields: CronFields | null;
}

export const CRON_PRESETS: readonly CronPreset[] = [
    { id: 'every-minute', label: '每分钟', fields: ['*', '*', '*', '*', '*'] },
    { id: 'every-15', label: '每 15 分钟', fields: ['*/15', '*', '*', '*', '*'] },
    { id: 'every-hour', label: '每小时', fields: ['0', '*', '*', '*', '*'] },
    { id: 'daily', label: '每天 09:00', fields: ['0', '9', '*', '*', '*'] },
    { id: 'weekdays', label: '工作日 09:00', fields: ['0', '9', '*', '*', '1-5'] },
    { id: 'monthly', label: '每月 1 日 09:00', fields: ['0', '9', '1', '*', '*'] },
    { id: 'custom', label: '自定义', fields: null },
];

export const BUILDER_FIELDS = [
    { label: '分钟', min: 0, max: 59 },
    { label: '小时', min: 0, max: 23 },
    { label: '日', min: 1, max: 31 },
    { label: '月', min: 1, max: 12 },
    { label: '星期', min: 0, max: 7 },
] as const;

const INTEGER = /^\d+$/;
const inRange = (text: string, min: number, max: number) =>
    INTEGER.test(text) && Number(text) >= min && Number(text) <= max;

function fieldError(field: string, label: string, min: number, max: number): string | null {
    if (field.trim() === '') return `${label}不能为空`;
    const items = field.split(',').map((item) => item.trim());
    if (items.some((item) => item === '')) return `${label}含空项`;
    for (const item of items) {
        const slash = item.indexOf('/');
        const base = slash === -1 ? item : item.slice(0, slash);
        if (slash !== -1) {
            const step = item.slice(slash + 1);
            if (!INTEGER.test(step) || Number(step) <= 0) return `${label}步长无效`;
        }
        if (base === '*') continue;
        const dash = base.indexOf('-');
        if (dash !== -1) {
            const a = base.slice(0, dash);
            const b = base.slice(dash + 1);
            if (!inRange(a, min, max) || !inRange(b, min, max) || Number(a) > Number(b)) {
                return `${label}区间须在 ${min}–${max}`;
            }
        } else if (!inRange(base, min, max)) {
            return `${label}须在 ${min}–${max}（当前 ${base}）`;
        }
    }
    return null;
}

/** The first failing field's message, in field order, or the expression. */
export function buildCron(fields: CronFields): ToolResult<{ expression: string }> {
    for (let i = 0; i < BUILDER_FIELDS.length; i++) {
        const { label, min, max } = BUILDER_FIELDS[i]!;
        const error = fieldError(fields[i]!, label, min, max);
        if (error) return fail(error);
    }
    return ok({ expression: fields.map((field) => field.trim()).join(' ') });
}

const BUILDER_WEEKDAYS = ['日', '一', '二', '三', '四', '五', '六', '日'] as const;
const weekdayName = (text: string) => BUILDER_WEEKDAYS[Number(text)] ?? text;

function describeWeekdays(field: string): string {
    if (field === '1-5') return '周一至周五';
    return field
        .split(',')
        .map((item) => {
            const range = /^(\d+)-(\d+)$/.exec(item);
            if (range) return `周${weekdayName(range[1]!)}至周${weekdayName(range[2]!)}`;
            return `周${INTEGER.test(item) ? weekdayName(item) : item}`;
        })
        .join('、');
}

/** The builder's one-line explanation of valid, trimmed fields. */
export function explainCronFields(fields: CronFields): string {
    const [minute, hour, day, month, weekday] = fields;
    const parts: string[] = [];
    if (minute === '*' && hour === '*') parts.push('每分钟');
    else if (minute.startsWith('*/')) parts.push(`每 ${minute.slice(2)} 分钟`);
    else if (hour === '*') parts.push(`每小时的第 ${minute} 分`);
    else parts.push(`${hour.padStart(2, '0')}:${minute.padStart(2, '0')}`);
    if (day !== '*') parts.push(`每月 ${day} 日`);
    if (month !== '*') parts.push(`${month} 月`);
    if (weekday !== '*') parts.push(describeWeekdays(weekday));
    else if (day === '*' && month === '*' && (minute !== '*' || hour !== '*') && !minute.startsWith('*/')) {
        parts.push('每天');
    }
    return parts.join(' · ');
}

export interface CronRun {
    /** Epoch milliseconds: two runs in the repeated hour of a fall-back read the same locally. */
    at: number;
    text: string;
}

/** Up to `count` runs, each searched from the one before (the first from `now`). */
export function nextRuns(expression: string, now: Date, count = 5): CronRun[] {
    const runs: CronRun[] = [];
    let from = now;
    for (let i = 0; i < count; i++) {
        const run = nextCronRun(expression, from);
        if (!run) break;
        runs.push({ at: run.getTime(), text: formatLocalTime(run) });
        from = run;
    }
    return runs;
}
