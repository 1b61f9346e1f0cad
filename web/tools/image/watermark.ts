export type WatermarkPosition = 'tl' | 'tc' | 'tr' | 'ml' | 'mc' | 'mr' | 'bl' | 'bc' | 'br';

export const WATERMARK_POSITIONS: { value: WatermarkPosition; label: string }[] = [
    { value: 'tl', label: '左上' },
    { value: 'tc', label: '中上' },
    { value: 'tr', label: '右上' },
    { value: 'ml', label: '左中' },
    { value: 'mc', label: '正中' },
    { value: 'mr', label: '右中' },
    { value: 'bl', label: '左下' },
    { value: 'bc', label: '中下' },
    { value: 'br', label: '右下' },
];

export interface WatermarkSettings {
    text: string;
    /** Font size as a percent of the picture's width. */
    sizePercent: number;
    color: string;
    /** 0–100. */
    opacityPercent: number;
    position: WatermarkPosition;
    tile: boolean;
}

export const DEFAULT_WATERMARK: WatermarkSettings = {
    text: 'Zemlo',
    sizePercent: 4,
    color: '#ffffff',
    opacityPercent: 50,
    position: 'br',
    tile: false,
};

export const MARGIN = 8;

export function watermarkFontPx(sizePercent: number, pictureWidth: number): number {
    const percent = Number.isNaN(sizePercent) ? 4 : sizePercent;
    return Math.max(8, Math.round((Math.max(0.5, percent) / 100) * pictureWidth));
}

export function watermarkOpacity(opacityPercent: number): number {
    return Math.min(100, Math.max(0, opacityPercent)) / 100;
}

/**
 * Where copies of a text w × h go on a W × H picture: one at the chosen position, or tiled
 * from the corner; every copy held within the margin where the picture allows.
 */
export function watermarkSpots(
    W: number,
    H: number,
    w: number,
    h: number,
    px: number,
    position: WatermarkPosition,
    tile: boolean,
): { x: number; y: number }[] {
    const holdX = (x: number) => Math.min(Math.max(MARGIN, W - MARGIN - w), Math.max(MARGIN, x));
    const holdY = (y: number) => Math.min(Math.max(MARGIN, H - MARGIN - h), Math.max(MARGIN, y));
    if (tile) {
        const spots: { x: number; y: number }[] = [];
        for (let y = MARGIN; y < H; y += h + 2 * px) {
            for (let x = MARGIN; x < W; x += w + 2 * px) spots.push({ x: holdX(x), y: holdY(y) });
        }
        return spots;
    }
    const column = position[1];
    const row = position[0];
    const x = column === 'l' ? MARGIN : column === 'c' ? (W - w) / 2 : W - MARGIN - w;
    const y = row === 't' ? MARGIN : row === 'm' ? (H - h) / 2 : H - MARGIN - h;
    return [{ x: holdX(x), y: holdY(y) }];
}
