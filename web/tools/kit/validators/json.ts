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

// A number keeps the text it was written with, so re-indenting never rounds 12345678901234567890
// or turns 1.50 into 1.5. Everything else is written as the standard parse and serialiser have
// it: strings re-escaped, members in the engine's order, a repeated member's last value.
class NumberText {
    constructor(readonly text: string) {}
}

type Tree = null | boolean | string | NumberText | Tree[] | { [key: string]: Tree };

const BLANKS = ' \t\n\r';
const NUMBER_CHAR = /[-+0-9.eE]/;

/** Reads text the standard parse has already accepted. */
function readTree(text: string): Tree {
    let at = 0;
    const skip = () => {
        while (at < text.length && BLANKS.includes(text[at]!)) at++;
    };
    const string = (): string => {
        const start = at++;
        while (text[at] !== '"') at += text[at] === '\\' ? 2 : 1;
        at++;
        return JSON.parse(text.slice(start, at)) as string;
    };
    const value = (): Tree => {
        skip();
        const char = text[at];
        if (char === '{') {
            at++;
            // no prototype, so a member named "__proto__" is a member like any other
            const object = Object.create(null) as { [key: string]: Tree };
            skip();
            if (text[at] === '}') {
                at++;
                return object;
            }
            for (;;) {
                skip();
                const key = string();
                skip();
                at++; // ':'
                object[key] = value();
                skip();
                if (text[at++] === '}') return object;
            }
        }
        if (char === '[') {
            at++;
            const list: Tree[] = [];
            skip();
            if (text[at] === ']') {
                at++;
                return list;
            }
            for (;;) {
                list.push(value());
                skip();
                if (text[at++] === ']') return list;
            }
        }
        if (char === '"') return string();
        if (char === 't' || char === 'n') {
            at += 4;
            return char === 't' ? true : null;
        }
        if (char === 'f') {
            at += 5;
            return false;
        }
        const start = at;
        while (at < text.length && NUMBER_CHAR.test(text[at]!)) at++;
        return new NumberText(text.slice(start, at));
    };
    return value();
}

/** The layout of the standard serialiser: `gap` spaces per level, or none at all. */
function writeTree(tree: Tree, gap: string): string {
    const parts: string[] = [];
    const colon = gap === '' ? ':' : ': ';
    const write = (value: Tree, indent: string) => {
        if (value instanceof NumberText) {
            parts.push(value.text);
            return;
        }
        if (value === null || typeof value !== 'object') {
            parts.push(JSON.stringify(value));
            return;
        }
        const list = Array.isArray(value);
        const keys = list ? null : Object.keys(value);
        const count = list ? value.length : keys!.length;
        const [open, close] = list ? ['[', ']'] : ['{', '}'];
        if (count === 0) {
            parts.push(open + close);
            return;
        }
        const inner = indent + gap;
        const breakLine = gap === '' ? '' : `\n${inner}`;
        parts.push(open);
        for (let i = 0; i < count; i++) {
            parts.push(i === 0 ? breakLine : `,${breakLine}`);
            if (list) {
                write(value[i]!, inner);
            } else {
                const key = keys![i]!;
                parts.push(JSON.stringify(key), colon);
                write(value[key]!, inner);
            }
        }
        parts.push(gap === '' ? close : `\n${indent}${close}`);
    };
    write(tree, '');
    return parts.join('');
}

function serialise(text: string, gap: string): ToolResult<{ output: string }> {
    const parsed = parseJsonInput(text);
    if (!parsed.ok) return parsed;
    try {
        return ok({ output: writeTree(readTree(text), gap) });
    } catch (error) {
        return fail(jsonErrorText(error));
    }
}

export function formatJson(text: string, indent: 2 | 4): ToolResult<{ output: string }> {
    return serialise(text, ' '.repeat(indent));
}

export function minifyJson(text: string): ToolResult<{ output: string }> {
    return serialise(text, '');
}
