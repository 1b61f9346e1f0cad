import { fail, ok, type ToolResult } from '../kit/types';

export const REGEX_TIMEOUT_TEXT = '正则执行超时，请简化表达式';
const FALLBACK = '正则写错了';

/** Only the flags g, i, m, s, u and y are kept. */
export function keepFlags(flags: string): string {
    return flags.replace(/[^gimsuy]/g, '');
}

function messageOf(error: unknown): string {
    const message = error instanceof Error ? error.message : '';
    return message === '' ? FALLBACK : message;
}

/** Every match of the pattern in the text; listing all matches needs the global flag. */
export function listMatches(pattern: string, flags: string, text: string): ToolResult<{ matches: string[] }> {
    try {
        const expression = new RegExp(pattern, keepFlags(flags));
        return ok({ matches: Array.from(text.matchAll(expression), (match) => match[0]) });
    } catch (error) {
        return fail(messageOf(error));
    }
}

export function describeMatches(matches: readonly string[]): string {
    return `匹配 ${matches.length} 处：${matches.length === 0 ? '没有' : matches.join('、')}`;
}
