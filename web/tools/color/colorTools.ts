import { fail, ok, type ToolResult } from '../kit/types';
import { clampChannel, hslToRgb, parseHexColor, rgbToHex, rgbToHsl, type Hsl, type Rgb } from './colorMath';

/** The colour with 0, +20, −20, +40 and −40 on each channel, or nothing when it does not parse. */
export function paletteSwatches(text: string): string[] {
    const rgb = parseHexColor(text);
    if (!rgb) return [];
    return [0, 20, -20, 40, -40].map((delta) =>
        rgbToHex({ r: clampChannel(rgb.r + delta), g: clampChannel(rgb.g + delta), b: clampChannel(rgb.b + delta) }),
    );
}

export function gradientCss(first: string, second: string, angle: number): string {
    return `linear-gradient(${angle}deg, ${first}, ${second})`;
}

function luminance({ r, g, b }: Rgb): number {
    const linear = (c: number) => {
        const v = c / 255;
        return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

/** The WCAG 2 contrast ratio, 1 when either colour does not parse. */
export function contrastRatio(foreground: string, background: string): number {
    const fg = parseHexColor(foreground);
    const bg = parseHexColor(background);
    if (!fg || !bg) return 1;
    const [light, dark] = [luminance(fg), luminance(bg)].sort((a, b) => b - a) as [number, number];
    return (light + 0.05) / (dark + 0.05);
}

/** The verdict on the unrounded ratio, with the ratio shown to two decimals. */
export function contrastText(ratio: number): string {
    const verdict = ratio >= 4.5 ? '正文达标' : ratio >= 3 ? '仅大字达标' : '未达标';
    return `对比度 ${ratio.toFixed(2)} : 1，${verdict}`;
}

export interface Harmony {
    base: string;
    complement: string;
    analogous: [string, string];
    triadic: [string, string, string];
    tetradic: [string, string, string, string];
    shades: string[];
    /** Every colour above, one per line, repeats (case-insensitive) removed. */
    all: string;
}

const upperHex = (rgb: Rgb) => rgbToHex(rgb).toUpperCase();

export function harmonyOf(text: string): ToolResult<Harmony> {
    const rgb = parseHexColor(text);
    if (!rgb) return fail('请输入有效的 HEX 颜色（如 #FF0000 或 #FFF）');
    const base = upperHex(rgb);
    const hsl: Hsl = rgbToHsl(rgb);
    const rotate = (degrees: number) =>
        upperHex(hslToRgb({ ...hsl, h: (((hsl.h + degrees) % 360) + 360) % 360 }));
    const harmony = {
        base,
        complement: rotate(180),
        analogous: [rotate(-30), rotate(30)] as [string, string],
        triadic: [base, rotate(120), rotate(240)] as [string, string, string],
        tetradic: [base, rotate(90), rotate(180), rotate(270)] as [string, string, string, string],
        shades: [90, 70, 50, 30, 15].map((l) => upperHex(hslToRgb({ h: hsl.h, s: hsl.s, l }))),
    };
    const listed = [
        harmony.base,
        harmony.complement,
        ...harmony.analogous,
        ...harmony.triadic.slice(1),
        ...harmony.tetradic.slice(1),
        ...harmony.shades,
    ];
    const seen = new Set<string>();
    const all = listed.filter((hex) => {
        const key = hex.toLowerCase();
        if (seen.has(key)) return false;
        seen.add(key);
        return true;
    });
    return ok({ ...harmony, all: all.join('\n') });
}
