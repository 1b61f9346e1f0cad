// Number reading and rounding shared by the calculator, finance and health tools.

/** Division by zero and the like, where a tool has no message of its own. */
export const INVALID_RESULT = '计算结果无效（可能除零）';

/** The platform's number conversion: blanks read as 0, anything else unreadable as NaN. */
export const toNumber = (text: string): number => Number(text);

export const isBlank = (text: string): boolean => text.trim() === '';

/** Rounded to `places` decimals as a number (its text is the shortest form, no trailing zeros). */
export const roundTo = (value: number, places: number): number =>
    normalizeZero(Number(value.toFixed(places)));

export const roundSignificant = (value: number, digits: number): number =>
    normalizeZero(Number(value.toPrecision(digits)));

/** Fixed-point text; a value that rounds to zero is written without a minus sign. */
export const fixed = (value: number, places: number): string => {
    const text = value.toFixed(places);
    return /^-0(\.0*)?$/.test(text) ? text.slice(1) : text;
};

/** Two decimals, the form money amounts are shown in. */
export const fixed2 = (value: number): string => fixed(value, 2);

/** -0 reads as "0" in every text form the tools write. */
export const normalizeZero = (value: number): number => (Object.is(value, -0) ? 0 : value);

const zhMoney = new Intl.NumberFormat('zh-CN', {
    minimumFractionDigits: 2,
    maximumFractionDigits: 2,
});

/** Thousands separators and two decimals, as amounts are written in zh-CN. */
export const formatZhMoney = (value: number): string => zhMoney.format(normalizeZero(value));

/** Euclid's algorithm on the absolute values; exact for integers held in doubles. */
export function gcd(a: number, b: number): number {
    let x = Math.abs(a);
    let y = Math.abs(b);
    while (y) [x, y] = [y, x % y];
    return x;
}
