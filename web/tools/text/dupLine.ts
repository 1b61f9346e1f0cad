import { fail, ok, type ToolResult } from '../kit/types';

export interface DupLineOptions {
    ignoreCase: boolean;
    trim: boolean;
    onlyDuplicates: boolean;
}

export const DEFAULT_DUP_LINE_OPTIONS: DupLineOptions = {
    ignoreCase: false,
    trim: false,
    onlyDuplicates: true,
};

export const DUP_LINE_SAMPLE = 'a\nb\na\nc\nb';
export const EMPTY_LINE = '（空行）';
export const NO_DUPLICATES = '没有重复行';

export interface DupLineRow {
    /** The first occurrence's text, "（空行）" for an empty line. */
    text: string;
    count: number;
}

export interface DupLineReport {
    lines: number;
    unique: number;
    duplicated: number;
    rows: DupLineRow[];
}

const collator = new Intl.Collator('zh');

export function findDuplicateLines(text: string, options: DupLineOptions): ToolResult<DupLineReport> {
    if (text.trim() === '') return fail('请输入多行文本');
    const lines = text.split(/\r?\n/);
    const groups = new Map<string, DupLineRow>();
    for (const line of lines) {
        const shown = options.trim ? line.trim() : line;
        const key = options.ignoreCase ? shown.toLowerCase() : shown;
        const group = groups.get(key);
        if (group) group.count += 1;
        else groups.set(key, { text: shown === '' ? EMPTY_LINE : shown, count: 1 });
    }
    const all = [...groups.values()];
    const duplicated = all.filter((row) => row.count > 1);
    const rows = (options.onlyDuplicates ? duplicated : all).sort(
        (a, b) => b.count - a.count || collator.compare(a.text, b.text),
    );
    return ok({ lines: lines.length, unique: groups.size, duplicated: duplicated.length, rows });
}

export function summaryLine(report: DupLineReport): string {
    return `总行 ${report.lines} · 唯一 ${report.unique} · 重复行种 ${report.duplicated}`;
}

export function dupRowsAsText(rows: readonly DupLineRow[]): string {
    return rows.length === 0 ? NO_DUPLICATES : rows.map((row) => `${row.text} ×${row.count}`).join('\n');
}
