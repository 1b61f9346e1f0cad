// Two fractions combined by one operator, reduced, with the decimal and mixed forms.
import { fail, type ToolResult } from '../../kit/types';

export type FractionOperator = '+' | '−' | '×' | '÷';
export const FRACTION_OPERATORS: readonly FractionOperator[] = ['+', '−', '×', '÷'];

export interface FractionInput {
    numerator1: string;
    denominator1: string;
    numerator2: string;
    denominator2: string;
    operator: FractionOperator;
}

export const FRACTION_DEFAULTS: FractionInput = {
    numerator1: '1',
    denominator1: '2',
    numerator2: '1',
    denominator2: '3',
    operator: '+',
};

export interface FractionResult {
    numerator: bigint;
    denominator: bigint;
    reduced: string;
    decimal: string;
    mixed: string;
    lines: string[];
    /** The lines with the mixed form, shown while "显示带分数" is on. */
    linesWithMixed: string[];
    copyText: string;
}

// Products and the Euclid steps grow faster than the digits; far beyond any real fraction.
export const MAX_FRACTION_DIGITS = 1000;

const INTEGER = /^[+-]?\d+$/;

const abs = (value: bigint) => (value < 0n ? -value : value);

function gcd(a: bigint, b: bigint): bigint {
    let [x, y] = [abs(a), abs(b)];
    while (y) [x, y] = [y, x % y];
    return x;
}

export function reduceFraction(numerator: bigint, denominator: bigint): [bigint, bigint] {
    const divisor = gcd(numerator, denominator) || 1n;
    const sign = denominator < 0n ? -1n : 1n;
    return [(sign * numerator) / divisor, (sign * denominator) / divisor];
}

export const fractionText = (numerator: bigint, denominator: bigint): string =>
    denominator === 1n ? String(numerator) : `${numerator}/${denominator}`;

/** The mixed form of a reduced fraction; a negative one carries its sign into both parts. */
export function mixedText(numerator: bigint, denominator: bigint): string {
    if (denominator === 1n || abs(numerator) < denominator) return fractionText(numerator, denominator);
    const whole = numerator / denominator;
    const rest = `${abs(numerator) % denominator}/${denominator}`;
    return numerator < 0n ? `${whole}-${rest}` : `${whole}+${rest}`;
}

/** The value rounded half away from zero to `places` decimals, without trailing zeros. */
export function decimalText(numerator: bigint, denominator: bigint, places = 6): string {
    const scale = 10n ** BigInt(places);
    const scaled = (2n * abs(numerator) * scale + denominator) / (2n * denominator);
    if (scaled === 0n) return '0';
    const digits = String(scaled).padStart(places + 1, '0');
    const whole = digits.slice(0, -places);
    const fraction = digits.slice(-places).replace(/0+$/, '');
    return `${numerator < 0n ? '-' : ''}${whole}${fraction ? `.${fraction}` : ''}`;
}

// Blank reads as 0, as the platform's number conversion reads it.
function readInteger(text: string): bigint {
    const trimmed = text.trim();
    return trimmed === '' ? 0n : BigInt(trimmed);
}

export function computeFraction(input: FractionInput): ToolResult<FractionResult> {
    const texts = [input.numerator1, input.denominator1, input.numerator2, input.denominator2];
    if (texts.some((text) => Number.isNaN(Number(text)))) return fail('请输入有效数字');
    // Integers as written: 1e20 or 1.0 would be integers only after a rounding conversion.
    if (!texts.every((text) => text.trim() === '' || INTEGER.test(text.trim()))) return fail('分子分母须为整数');
    if (texts.some((text) => text.trim().replace(/^[+-]/, '').length > MAX_FRACTION_DIGITS)) {
        return fail(`分子分母最多 ${MAX_FRACTION_DIGITS} 位`);
    }
    const [a, b, c, d] = texts.map(readInteger) as [bigint, bigint, bigint, bigint];
    if (b === 0n || d === 0n) return fail('分母不能为 0');
    if (input.operator === '÷' && c === 0n) return fail('除数不能为 0');

    const [rawNumerator, rawDenominator] = {
        '+': [a * d + c * b, b * d],
        '−': [a * d - c * b, b * d],
        '×': [a * c, b * d],
        '÷': [a * d, b * c],
    }[input.operator];
    const [numerator, denominator] = reduceFraction(rawNumerator!, rawDenominator!);
    const reduced = fractionText(numerator, denominator);
    const decimal = decimalText(numerator, denominator);
    const mixed = mixedText(numerator, denominator);
    const lines = [`最简分数：${reduced}`, `小数：${decimal}`];
    return {
        ok: true,
        numerator,
        denominator,
        reduced,
        decimal,
        mixed,
        lines,
        linesWithMixed: [...lines, `带分数：${mixed}`],
        copyText: `${reduced}（${decimal}）`,
    };
}
