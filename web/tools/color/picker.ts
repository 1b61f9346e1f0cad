import type { Rgb } from './colorMath';

export const PICKER_WIDTH = 480;

/** The canvas size for a picture: at most 480 wide, each side at least 1. */
export function pickerScale(width: number, height: number): { width: number; height: number } {
    const factor = Math.min(1, PICKER_WIDTH / width);
    return { width: Math.max(1, Math.round(width * factor)), height: Math.max(1, Math.round(height * factor)) };
}

/** The pixel under a pointer offset on the canvas shown at the given size, or null outside it. */
export function pixelAt(
    image: { width: number; height: number; data: ArrayLike<number> },
    offsetX: number,
    offsetY: number,
    shownWidth: number,
    shownHeight: number,
): (Rgb & { x: number; y: number }) | null {
    if (shownWidth <= 0 || shownHeight <= 0) return null;
    const x = Math.floor((offsetX / shownWidth) * image.width);
    const y = Math.floor((offsetY / shownHeight) * image.height);
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return null;
    const at = (y * image.width + x) * 4;
    return { r: image.data[at]!, g: image.data[at + 1]!, b: image.data[at + 2]!, x, y };
}
