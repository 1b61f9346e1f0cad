import { describe, expect, it } from 'vitest';
import { hslText, hslToRgb, parseHexColor, rgbToHex, rgbToHsl } from './colorMath';
import { contrastRatio, contrastText, gradientCss, harmonyOf, paletteSwatches } from './colorTools';
import { pickerScale, pixelAt } from './picker';
import { convertFields, startFields, type ColorFields, type ColorSource } from './colorFields';

describe('colour conversions', () => {
    it.each([
        ['#abc', { r: 170, g: 187, b: 204 }],
        ['  3B82F6 ', { r: 59, g: 130, b: 246 }],
        ['#000', { r: 0, g: 0, b: 0 }],
        ['##abc', null],
        ['#abcd', null],
        ['#ggg', null],
        ['', null],
    ])('parses %j', (text, rgb) => {
        expect(parseHexColor(text)).toEqual(rgb);
    });

    it('writes hex from rounded channels held within 0–255', () => {
        expect(rgbToHex({ r: 170, g: 187, b: 204 })).toBe('#aabbcc');
        expect(rgbToHex({ r: -5, g: 255.6, b: 127.5 })).toBe('#00ff80');
    });

    it.each([
        [{ r: 59, g: 130, b: 246 }, { h: 217, s: 91.2, l: 59.8 }],
        [{ r: 255, g: 0, b: 0 }, { h: 0, s: 100, l: 50 }],
        [{ r: 255, g: 0, b: 1 }, { h: 0, s: 100, l: 50 }],
        [{ r: 128, g: 128, b: 128 }, { h: 0, s: 0, l: 50.2 }],
        [{ r: 0, g: 255, b: 255 }, { h: 180, s: 100, l: 50 }],
        [{ r: 20, g: 10, b: 200 }, { h: 243, s: 90.5, l: 41.2 }],
    ])('HSL of %j', (rgb, hsl) => {
        expect(rgbToHsl(rgb)).toEqual(hsl);
    });

    it.each([
        [{ h: 0, s: 100, l: 50 }, { r: 255, g: 0, b: 0 }],
        [{ h: 360, s: 100, l: 50 }, { r: 255, g: 0, b: 0 }],
        [{ h: 90, s: 100, l: 50 }, { r: 128, g: 255, b: 0 }],
        [{ h: 270, s: 100, l: 50 }, { r: 128, g: 0, b: 255 }],
        [{ h: 217, s: 91.2, l: 59.8 }, { r: 59, g: 131, b: 246 }],
        [{ h: 120, s: 0, l: 100 }, { r: 255, g: 255, b: 255 }],
    ])('RGB of %j', (hsl, rgb) => {
        expect(hslToRgb(hsl)).toEqual(rgb);
    });

    it('writes HSL with trailing zeros dropped', () => {
        expect(hslText(rgbToHsl({ r: 255, g: 0, b: 0 }))).toBe('hsl(0, 100%, 50%)');
        expect(hslText(rgbToHsl({ r: 59, g: 130, b: 246 }))).toBe('hsl(217, 91.2%, 59.8%)');
    });
});

describe('palette, gradient, contrast and harmony', () => {
    it('lightens and darkens each channel, held at the ends', () => {
        expect(paletteSwatches('#FFFFFF')).toEqual(['#ffffff', '#ffffff', '#ebebeb', '#ffffff', '#d7d7d7']);
        expect(paletteSwatches('36f')).toEqual(['#3366ff', '#477aff', '#1f52eb', '#5b8eff', '#0b3ed7']);
        expect(paletteSwatches('#12')).toEqual([]);
    });

    it('writes the gradient with the colours as typed', () => {
        expect(gradientCss('#3366FF', 'red', 45)).toBe('linear-gradient(45deg, #3366FF, red)');
    });

    it.each([
        ['#111111', '#FFFFFF', '对比度 18.88 : 1，正文达标'],
        ['#FFFFFF', '#111111', '对比度 18.88 : 1，正文达标'],
        ['#777777', '#FFFFFF', '对比度 4.48 : 1，仅大字达标'],
        ['#777', 'nonsense', '对比度 1.00 : 1，未达标'],
        ['#888888', '#FFFFFF', '对比度 3.54 : 1，仅大字达标'],
        ['#999999', '#FFFFFF', '对比度 2.85 : 1，未达标'],
    ])('%s on %s', (fg, bg, text) => {
        expect(contrastText(contrastRatio(fg, bg))).toBe(text);
    });

    it('judges the unrounded ratio at 4.5 and 3', () => {
        // 4.4999 shows as 4.50 but is not enough for body text
        expect(contrastText(4.4999)).toBe('对比度 4.50 : 1，仅大字达标');
        expect(contrastText(4.5)).toBe('对比度 4.50 : 1，正文达标');
        expect(contrastText(2.999)).toBe('对比度 3.00 : 1，未达标');
        expect(contrastText(3)).toBe('对比度 3.00 : 1，仅大字达标');
    });

    it('builds the schemes of red', () => {
        const result = harmonyOf('#ff0000');
        expect(result.ok).toBe(true);
        if (!result.ok) return;
        expect(result.base).toBe('#FF0000');
        expect(result.complement).toBe('#00FFFF');
        expect(result.analogous).toEqual(['#FF0080', '#FF8000']);
        expect(result.triadic).toEqual(['#FF0000', '#00FF00', '#0000FF']);
        expect(result.tetradic).toEqual(['#FF0000', '#80FF00', '#00FFFF', '#8000FF']);
        expect(result.shades).toEqual(['#FFCCCC', '#FF6666', '#FF0000', '#990000', '#4D0000']);
        // the complement repeats in the tetradic scheme and the base among the shades: each is listed once
        expect(result.all.split('\n')).toEqual([
            '#FF0000', '#00FFFF', '#FF0080', '#FF8000', '#00FF00', '#0000FF', '#80FF00', '#8000FF',
            '#FFCCCC', '#FF6666', '#990000', '#4D0000',
        ]);
        expect(harmonyOf('#F00')).toEqual(result);
        expect(harmonyOf('red')).toEqual({ ok: false, error: '请输入有效的 HEX 颜色（如 #FF0000 或 #FFF）' });
    });
});

describe('image picker', () => {
    it('reads a wide picture from a copy 480 pixels wide', () => {
        expect(pickerScale(960, 600)).toEqual({ width: 480, height: 300 });
        expect(pickerScale(200, 100)).toEqual({ width: 200, height: 100 });
        expect(pickerScale(100_000, 10)).toEqual({ width: 480, height: 1 });
    });

    it('maps the pointer to canvas pixels through the shown size', () => {
        const data = new Uint8ClampedArray(4 * 4 * 2);
        data.set([10, 20, 30, 255], (1 * 4 + 3) * 4);
        const image = { width: 4, height: 2, data };
        // shown at twice its size: offset (7, 3) is pixel (3, 1)
        expect(pixelAt(image, 7, 3, 8, 4)).toEqual({ r: 10, g: 20, b: 30, x: 3, y: 1 });
        expect(pixelAt(image, 8, 3, 8, 4)).toBeNull();
        expect(pixelAt(image, -1, 0, 8, 4)).toBeNull();
    });
});

describe('color fields', () => {
    const start = startFields('#3b82f6');
    const leave = (patch: Partial<ColorFields>, source: ColorSource) => convertFields({ ...start, ...patch }, source);

    it('starts from the HEX text and keeps it as given', () => {
        expect(start).toEqual({ hex: '#3b82f6', r: 59, g: 130, b: 246, h: 217, s: 91.2, l: 59.8 });
        expect(startFields('abc')).toMatchObject({ hex: 'abc', r: 170, g: 187, b: 204 });
        expect(startFields('#zz')).toEqual({ hex: '#zz', r: 0, g: 0, b: 0, h: 0, s: 0, l: 0 });
    });

    it.each([
        ['H, S or L left unedited', {}, 'hsl', start],
        ['an edited H', { h: 0 }, 'hsl', { hex: '#f63b3b', r: 246, g: 59, b: 59, h: 0, s: 91.2, l: 59.8 }],
        ['S cleared to 0', { s: 0 }, 'hsl', { hex: '#989898', r: 152, g: 152, b: 152, h: 0, s: 0, l: 59.6 }],
        ['an L beyond 100', { l: 120 }, 'hsl', { hex: '#ffffff', r: 255, g: 255, b: 255, h: 0, s: 0, l: 100 }],
        ['R, G and B left unedited', {}, 'rgb', start],
        ['an invalid B', { b: Number.NaN }, 'rgb', { hex: '#3b8200', r: 59, g: 130, b: 0, h: 93, s: 100, l: 25.5 }],
        ['a short HEX', { hex: 'ABC' }, 'hex', { hex: '#aabbcc', r: 170, g: 187, b: 204, h: 210, s: 25, l: 73.3 }],
        ['an unparsable HEX', { hex: '#12' }, 'hex', { ...start, hex: '#12' }],
    ] as [string, Partial<ColorFields>, ColorSource, ColorFields][])('leaving %s gives %j', (_, patch, source, fields) => {
        expect(leave(patch, source)).toEqual(fields);
    });

    it('never moves a colour when its H, S and L are left again and again', () => {
        for (const hex of ['#3b82f6', '#010203', '#ff0080', '#7f7f7f', '#00ff01']) {
            let fields = startFields(hex);
            for (let i = 0; i < 3; i++) fields = convertFields(fields, 'hsl');
            expect(fields.hex).toBe(hex);
        }
    });
});
