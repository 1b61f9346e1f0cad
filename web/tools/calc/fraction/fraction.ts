// Two fractions combined by one operator, reduced, with the decimal and mixed forms.
import { fail, type ToolResult } from '../../kit/types';
import { gcd, roundTo, toNumber } from '../../kit/numbers';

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
    numerator: number;
    denominator: number;
    reduced: string;
    decimal: string;
    mixed: string;
    lines: string[];
    /** The lines with the mixed form, shown while "显示带分数" is on. */
    linesWithMixed: string[];
    copyText: string;
}

const plain = (value: number): number => value + 0;

export function reduceFraction(numerator: number, denominator: number): [number, number] {
    const divisor = gcd(numerator, denominator) || 1;
    const sign = denominator < 0 ? -1 : 1;
    return [plain((sign * numerator) / divisor), plain((sign * denominator) / divisor)];
}

export const fractionText = (numerator: number, denominator: number): string =>
    denominator === 1 ? String(numerator) : `${numerator}/${denominator}`;

/** The mixed form of a reduced fraction; a negative one carries its sign into both parts. */
export function mixedText(numerator: number, denominator: number): string {
    if (denominator === 1 || Math.abs(numerator) < denominator) {
        return fractionText(numerator, denominator);
    }
    const whole = Math.trunc(numerator / denominator);
    const rest = `${Math.abs(numerator) % denominator}/${denominator}`;
    return numerator < 0 ? `${whole}-${rest}` : `${whole}+${rest}`;
}

export function computeFraction(input: FractionInput): ToolResult<FractionResult> {
    const [a, b, c, d] = [input.numerator1, input.denominator1, input.numerator2, input.denominator2].map(
        toNumber,
    ) as [number, number, number, number];
    if ([a, b, c, d].some(Number.isNaN)) return fail('请输入有效数字');
    if (![a, b, c, d].every(Number.isInteger)) return fail('分子分母须为整数');
    if (b === 0 || d === 0) return fail('分母不能为 0');
    if (input.operator === '÷' && c === 0) return fail('除数不能为 0');

    const [rawNumerator, rawDenominator] = {
        '+': [a * d + c * b, b * d],
        '−': [a * d - c * b, b * d],
        '×': [a * c, b * d],
        '÷': [a * d, b * c],
    }[input.operator];
    const [numerator, denominator] = reduceFraction(rawNumerator!, rawDenominator!);
    const reduced = fractionText(numerator, denominator);
    const decimal = String(roundTo(numerator / denominator, 6));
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
