// Many timestamps or dates at once, one per line, written in UTC, in Asia/Shanghai and as ISO.
import { parseDateInput } from '../kit/validators';
import { formatInZone } from './zoned';

export type BatchMode = 'timestamp' | 'date';

export const TIMESTAMP_SAMPLE = '1700000000\n1700000000000';
export const DATE_SAMPLE = '2023-11-15 06:13:20';
export const SHANGHAI = 'Asia/Shanghai';

export type BatchRow =
    | { raw: string; ok: false; error: string }
    | { raw: string; ok: true; type: '秒' | '毫秒' | '日期'; seconds: number; millis: number; utc: string; shanghai: string; iso: string };

function converted(raw: string, type: '秒' | '毫秒' | '日期', millis: number): BatchRow {
    return {
        raw,
        ok: true,
        type,
        seconds: Math.floor(millis / 1000),
        millis,
        utc: formatInZone(millis, 'UTC'),
        shanghai: formatInZone(millis, SHANGHAI),
        iso: new Date(millis).toISOString(),
    };
}

const valid = (millis: number) => Number.isFinite(millis) && Number.isFinite(new Date(millis).getTime());

function timestampRow(raw: string): BatchRow {
    if (!/^-?\d+$/.test(raw)) return { raw, ok: false, error: '不是数字时间戳' };
    const digits = raw.replace('-', '').length;
    if (digits !== 10 && digits !== 13) return { raw, ok: false, error: '须为 10 位秒或 13 位毫秒' };
    const millis = digits === 10 ? Number(raw) * 1000 : Number(raw);
    if (!valid(millis)) return { raw, ok: false, error: '时间戳无效' };
    return converted(raw, digits === 10 ? '秒' : '毫秒', millis);
}

const DATE_THEN_TIME = /^(\d{4}-\d{2}-\d{2})\s+(?=\d)/;

function dateRow(raw: string): BatchRow {
    const isoLike = raw.includes('T') ? raw : raw.replace(DATE_THEN_TIME, '$1T');
    const first = parseDateInput(isoLike);
    const parsed = first.ok ? first : parseDateInput(raw);
    if (!parsed.ok) return { raw, ok: false, error: '日期格式不正确' };
    return converted(raw, '日期', parsed.millis);
}

/** One row per non-blank line, the line trimmed. */
export function convertBatch(text: string, mode: BatchMode): BatchRow[] {
    return text
        .split(/\r?\n/)
        .map((line) => line.trim())
        .filter((line) => line !== '')
        .map(mode === 'timestamp' ? timestampRow : dateRow);
}

/** Tab-separated, with a header row. */
export function batchAsTsv(rows: readonly BatchRow[], mode: BatchMode): string {
    const header =
        mode === 'timestamp'
            ? ['原始值', '类型', 'UTC', '本地(Asia/Shanghai)', 'ISO 8601']
            : ['原始值', '类型', '秒', '毫秒', 'UTC', '本地(Asia/Shanghai)', 'ISO 8601'];
    const lines = rows.map((row) => {
        if (!row.ok) {
            const blanks = mode === 'timestamp' ? ['', ''] : ['', '', '', ''];
            return [row.raw, '错误', ...blanks, row.error];
        }
        const numbers = mode === 'date' ? [String(row.seconds), String(row.millis)] : [];
        return [row.raw, row.type, ...numbers, row.utc, row.shanghai, row.iso];
    });
    return [header, ...lines].map((cells) => cells.join('\t')).join('\n');
}
