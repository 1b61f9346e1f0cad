// Expression calculator: a tokenizer and a recursive-descent parser over doubles.
import { fail, type ToolResult } from '../../kit/types';

export const SCIENTIFIC_SAMPLE = 'sqrt(2)^2 + sin(0)';
export const SCIENTIFIC_ERROR = '算式不对';

const FUNCTIONS: Record<string, (x: number) => number> = {
    sin: Math.sin,
    cos: Math.cos,
    tan: Math.tan,
    sqrt: Math.sqrt,
    log: Math.log10,
    ln: Math.log,
    abs: Math.abs,
};

type Token =
    | { kind: 'number'; value: number }
    | { kind: 'name'; name: string }
    | { kind: 'op'; op: string };

class SyntaxFault extends Error {}

function tokenize(expression: string): Token[] {
    const text = expression.replace(/\s+/g, '').replace(/π/g, 'pi');
    const tokens: Token[] = [];
    const pattern = /[0-9.]+|[A-Za-z]+|[-+*/^(),]/y;
    while (pattern.lastIndex < text.length) {
        const match = pattern.exec(text);
        if (!match) throw new SyntaxFault();
        const piece = match[0];
        if (/^[0-9.]/.test(piece)) {
            // Number() alone would read "." as NaN but also take forms like "1." and ".5", as wanted.
            if (!/^(\d+\.?\d*|\.\d+)$/.test(piece)) throw new SyntaxFault();
            tokens.push({ kind: 'number', value: Number(piece) });
        } else if (/^[A-Za-z]/.test(piece)) {
            tokens.push({ kind: 'name', name: piece });
        } else {
            tokens.push({ kind: 'op', op: piece });
        }
    }
    return tokens;
}

function parse(tokens: Token[]): number {
    let at = 0;
    const peekOp = (op: string) => {
        const token = tokens[at];
        return token?.kind === 'op' && token.op === op;
    };
    const expect = (op: string) => {
        if (!peekOp(op)) throw new SyntaxFault();
        at++;
    };

    const expression = (): number => {
        let value = term();
        while (peekOp('+') || peekOp('-')) {
            const plus = peekOp('+');
            at++;
            value = plus ? value + term() : value - term();
        }
        return value;
    };
    const term = (): number => {
        let value = power();
        while (peekOp('*') || peekOp('/')) {
            const times = peekOp('*');
            at++;
            value = times ? value * power() : value / power();
        }
        return value;
    };
    const power = (): number => {
        const base = unary();
        if (!peekOp('^')) return base;
        at++;
        return base ** power();
    };
    const unary = (): number => {
        if (peekOp('-')) {
            at++;
            return -unary();
        }
        return primary();
    };
    const primary = (): number => {
        const token = tokens[at];
        if (!token) throw new SyntaxFault();
        if (token.kind === 'number') {
            at++;
            return token.value;
        }
        if (token.kind === 'name') {
            at++;
            if (token.name === 'pi') return Math.PI;
            if (token.name === 'e') return Math.E;
            const fn = Object.hasOwn(FUNCTIONS, token.name) ? FUNCTIONS[token.name] : undefined;
            if (!fn) throw new SyntaxFault();
            expect('(');
            const argument = expression();
            expect(')');
            return fn(argument);
        }
        expect('(');
        const value = expression();
        expect(')');
        return value;
    };

    const value = expression();
    if (at !== tokens.length) throw new SyntaxFault();
    return value;
}

export function evaluateExpression(expression: string): ToolResult<{ value: number; text: string }> {
    let value: number;
    try {
        value = parse(tokenize(expression));
    } catch {
        // Syntax faults and a stack overflow on absurd nesting alike.
        return fail(SCIENTIFIC_ERROR);
    }
    if (!Number.isFinite(value)) return fail(SCIENTIFIC_ERROR);
    // String() is the shortest text that reads back as the same double.
    return { ok: true, value, text: String(value) };
}
