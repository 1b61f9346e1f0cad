import { fail, ok, type ToolResult } from '../types';

const POSITION = /at position (\d+)/;

/** The user's message for a JSON parse error, with the place when the engine names one. */
export function jsonErrorText(error: unknown): string {
    if (error instanceof SyntaxError) {
        const match = POSITION.exec(error.message);
        if (match) return `JSON 格式不正确，问题在第 ${Number(match[1]) + 1} 个字符附近`;
    }
    return 'JSON 格式不正确';
}

/** Parses the text as it is (blanks around JSON are allowed by the grammar). */
export function parseJsonInput(text: string): ToolResult<{ value: unknown }> {
    if (text.trim() === '') return fail('请先输入 JSON');
    try {
        return ok({ value: JSON.parse(text) as unknown });
    } catch (error) {
        return fail(jsonErrorText(error));
    }
}

function serialise(text: string, indent: number | undefined): ToolResult<{ output: string }> {
    const parsed = parseJsonInput(text);
    if (!parsed.ok) return parsed;
    try {
        return ok({ output: JSON.stringify(parsed.value, null, indent) });
    } catch (error) {
        return fail(jsonErrorText(error));
    }
}

export function formatJson(text: string, indent: 2 | 4): ToolResult<{ output: string }> {
    return serialise(text, indent);
}

export function minifyJson(text: string): ToolResult<{ output: string }> {
    return serialise(text, undefined);
}
