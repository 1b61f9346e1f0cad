export interface Rgb {
    r: number;
    g: number;
    b: number;
}

export interface Hsl {
    /** Whole degrees, 0–359. */
    h: number;
    /** Percent, one decimal. */
    s: number;
    l: number;
}

const HEX_DIGITS = /^[0-9a-f]{3}$|^[0-9a-f]{6}$/i;

/** Three or six hexadecimal digits after an optional "#" (three are doubled), or null. */
export function parseHexColor(text: string): Rgb | null {
    let digits = text.trim();
    if (digits.startsWith('#')) digits = digits.slice(1);
    if (!HEX_DIGITS.test(digits)) return null;
    if (digits.length === 3) digits = [...digits].map((c) => c + c).join('');
    const value = parseInt(digits, 16);
    return { r: (value >> 16) & 255, g: (value >> 8) & 255, b: value & 255 };
}

export const clampChannel = (value: number) => Math.min(255, Math.max(0, Math.round(value)));

export function rgbToHex({ r, g, b }: Rgb): string {
    return `#${[r, g, b].map((c) => clampChannel(c).toString(16).padStart(2, '0')).join('')}`;
}

const oneDecimal = (value: number) => Math.round(value * 10) / 10;

export function rgbToHsl({ r, g, b }: Rgb): Hsl {
    const rs = r / 255;
    const gs = g / 255;
    const bs = b / 255;
    const max = Math.max(rs, gs, bs);
    const min = Math.min(rs, gs, bs);
    const l = (max + min) / 2;
    const d = max - min;
    if (d === 0) return { h: 0, s: 0, l: oneDecimal(l * 100) };
    const s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
    let h: number;
    if (max === rs) h = (gs - bs) / d + (gs < bs ? 6 : 0);
    else if (max === gs) h = (bs - rs) / d + 2;
    else h = (rs - gs) / d + 4;
    return { h: Math.round(h * 60) % 360, s: oneDecimal(s * 100), l: oneDecimal(l * 100) };
}

/** H in degrees, S and L in percent. */
export function hslToRgb({ h, s, l }: Hsl): Rgb {
    const sat = s / 100;
    const light = l / 100;
    const c = (1 - Math.abs(2 * light - 1)) * sat;
    const x = c * (1 - Math.abs(((h / 60) % 2) - 1));
    const m = light - c / 2;
    let rgb: [number, number, number];
    if (h < 60) rgb = [c, x, 0];
    else if (h < 120) rgb = [x, c, 0];
    else if (h < 180) rgb = [0, c, x];
    else if (h < 240) rgb = [0, x, c];
    else if (h < 300) rgb = [x, 0, c];
    else rgb = [c, 0, x];
    const [r, g, b] = rgb.map((v) => Math.round((v + m) * 255)) as [number, number, number];
    return { r, g, b };
}

/** "hsl(h, s%, l%)" with S and L to one decimal, trailing zeros dropped. */
export function hslText({ h, s, l }: Hsl): string {
    return `hsl(${h}, ${s}%, ${l}%)`;
}
