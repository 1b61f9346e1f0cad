// CSV ⇄ JSON through PapaParse. Every CSV value stays text.
import Papa from 'papaparse';
import { fail, ok, type ToolResult } from '../kit/types';
import { isPlainObject } from './jsonValues';

export function csvToJson(text: string): ToolResult<{ output: string }> {
    if (text.trim() === '') return fail('请粘贴 CSV');
    const parsed = Papa.parse<Record<string, string>>(text, {
        header: true,
        skipEmptyLines: true,
        dynamicTyping: false,
    });
    // A one-column CSV has no delimiter to detect; that notice is no error.
    const error = parsed.errors.find((problem) => problem.type !== 'Delimiter');
    if (error) return fail(error.message || 'CSV 解析失败');
    try {
        return ok({ output: JSON.stringify(parsed.data, null, 2) });
    } catch {
        return fail('JSON 序列化失败');
    }
}

// Nested values are written as JSON text, not "[object Object]".
const cellOf = (value: unknown): unknown =>
    typeof value === 'object' && value !== null ? JSON.stringify(value) : value;

/** The header is every object's keys in first-seen order, so no value is dropped. */
export function jsonToCsv(text: string): ToolResult<{ output: string }> {
    const trimmed = text.trim();
    if (trimmed === '') return fail('请粘贴 JSON 数组');
    let value: unknown;
    try {
        value = JSON.parse(trimmed);
    } catch {
        return fail('JSON 解析失败');
    }
    if (!Array.isArray(value)) return fail('需要 JSON 数组（对象列表）');
    if (value.length === 0) return ok({ output: '' });
    try {
        if (value.every(Array.isArray)) {
            return ok({ output: Papa.unparse(value.map((row: unknown[]) => row.map(cellOf))) });
        }
        if (!value.every(isPlainObject)) return fail('需要 JSON 数组（对象列表）');
        const columns: string[] = [];
        const seen = new Set<string>();
        for (const row of value) {
            for (const key of Object.keys(row)) {
                if (!seen.has(key)) {
                    seen.add(key);
                    columns.push(key);
                }
            }
        }
        const rows = value.map((row) => columns.map((key) => (Object.hasOwn(row, key) ? cellOf(row[key]) : '')));
        return ok({ output: Papa.unparse({ fields: columns, data: rows }) });
    } catch (error) {
        return fail(error instanceof Error && error.message !== '' ? error.message : 'CSV 生成失败');
    }
}
