import Papa from 'papaparse';
import { largest } from '../kit/extremes';
import { fail, ok, type ToolResult } from '../kit/types';

export type ColumnAlign = 'left' | 'center' | 'right';

export interface CsvMarkdownOptions {
    header: boolean;
    align: ColumnAlign;
}

export const CSV_SAMPLE = 'name,score\n张三,90\n李四,85';

const SEPARATOR: Record<ColumnAlign, string> = { left: '---', center: ':---:', right: '---:' };

function cell(value: string): string {
    const escaped = value.replace(/\|/g, '\\|').replace(/\r\n|\r|\n/g, '<br>');
    return escaped === '' ? ' ' : escaped;
}

const row = (cells: readonly string[]) => `| ${cells.join(' | ')} |`;

export function csvToMarkdown(text: string, options: CsvMarkdownOptions): ToolResult<{ output: string }> {
    if (text.trim() === '') return fail('请粘贴 CSV');
    const parsed = Papa.parse<string[]>(text, {
        delimiter: ',',
        header: false,
        skipEmptyLines: true,
        dynamicTyping: false,
    });
    const error = parsed.errors.find((problem) => problem.type !== 'Delimiter');
    if (error) return fail(error.message || 'CSV 解析失败');
    const rows = parsed.data;
    const columns = largest(rows.map((r) => r.length), 0);
    if (rows.length === 0 || columns === 0) return fail('CSV 解析失败');
    const fit = (r: readonly string[]) =>
        Array.from({ length: columns }, (_, i) => cell(r[i] ?? ''));
    const header = options.header
        ? fit(rows[0]!)
        : Array.from({ length: columns }, (_, i) => `列${i + 1}`);
    const body = (options.header ? rows.slice(1) : rows).map(fit);
    const separator = Array<string>(columns).fill(SEPARATOR[options.align]);
    return ok({ output: [row(header), row(separator), ...body.map(row)].join('\n') });
}
