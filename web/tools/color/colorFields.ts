// The seven fields of the color tool and the conversion that runs when one of them is left.
import { clampChannel, hslToRgb, parseHexColor, rgbToHex, rgbToHsl, type Rgb } from './colorMath';

export interface ColorFields {
    hex: string;
    r: number;
    g: number;
    b: number;
    h: number;
    s: number;
    l: number;
}

export type ColorSource = 'hex' | 'rgb' | 'hsl';

function fromRgb(rgb: Rgb): ColorFields {
    return { hex: rgbToHex(rgb), ...rgb, ...rgbToHsl(rgb) };
}

/** The channels from the HEX text when it parses; the text stays as given. */
export function startFields(hex: string): ColorFields {
    const rgb = parseHexColor(hex);
    return rgb ? { ...fromRgb(rgb), hex } : { hex, r: 0, g: 0, b: 0, h: 0, s: 0, l: 0 };
}

const within = (value: number, max: number) => (Number.isFinite(value) ? Math.min(max, Math.max(0, value)) : 0);

/** All seven fields from the ones of `source`; an unparsable HEX changes nothing. */
export function convertFields(fields: ColorFields, source: ColorSource): ColorFields {
    switch (source) {
        case 'hex': {
            const rgb = parseHexColor(fields.hex);
            return rgb ? fromRgb(rgb) : fields;
        }
        case 'rgb':
            return fromRgb({
                r: clampChannel(within(fields.r, 255)),
                g: clampChannel(within(fields.g, 255)),
                b: clampChannel(within(fields.b, 255)),
            });
        case 'hsl': {
            // H, S and L are rounded forms of the channels: converting them back unchanged
            // would move the colour (#3b82f6 gives #3b83f6), so only an edited value converts.
            const shown = rgbToHsl(fields);
            if (shown.h === fields.h && shown.s === fields.s && shown.l === fields.l) return fields;
            return fromRgb(hslToRgb({ h: within(fields.h, 360), s: within(fields.s, 100), l: within(fields.l, 100) }));
        }
    }
}
