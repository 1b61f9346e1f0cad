// Drawing and encoding of the image tools, the same in the worker (OffscreenCanvas) and on the
// page (where a worker cannot draw).
import { rotationTransform, type RotateOp } from './rotate';
import { watermarkFontPx, watermarkOpacity, watermarkSpots, type WatermarkSettings } from './watermark';

export type ImageType = 'image/png' | 'image/jpeg' | 'image/webp';

export type Recipe =
    /** The picture at its natural size. */
    | { kind: 'whole' }
    /** The centred square, scaled by `scale` (rounded, at least 1 pixel). */
    | { kind: 'crop'; scale: number }
    | { kind: 'rotate'; ops: readonly RotateOp[] }
    | { kind: 'watermark'; mark: WatermarkSettings };

export interface Output {
    type: ImageType;
    quality?: number;
}

export type AnyCanvas = HTMLCanvasElement | OffscreenCanvas;
type Context = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;
export type MakeCanvas = (width: number, height: number) => AnyCanvas;

export const CANVAS_FAILED = '无法创建画布';

function context(canvas: AnyCanvas): Context {
    const ctx = canvas.getContext('2d') as Context | null;
    if (!ctx) throw CANVAS_FAILED;
    return ctx;
}

// JPEG has no transparency: what is transparent in the picture becomes white, not black.
function prepare(make: MakeCanvas, width: number, height: number, output: Output): { canvas: AnyCanvas; ctx: Context } {
    const canvas = make(width, height);
    const ctx = context(canvas);
    if (output.type === 'image/jpeg') {
        ctx.fillStyle = '#ffffff';
        ctx.fillRect(0, 0, width, height);
    }
    return { canvas, ctx };
}

/** Draws the picture as the recipe says onto a new canvas. */
export function renderRecipe(source: ImageBitmap, recipe: Recipe, output: Output, make: MakeCanvas): AnyCanvas {
    const { width: W, height: H } = source;
    switch (recipe.kind) {
        case 'whole': {
            const { canvas, ctx } = prepare(make, W, H, output);
            ctx.drawImage(source, 0, 0);
            return canvas;
        }
        case 'crop': {
            const side = Math.min(W, H);
            const out = Math.max(1, Math.round(side * recipe.scale));
            const { canvas, ctx } = prepare(make, out, out, output);
            ctx.drawImage(source, (W - side) / 2, (H - side) / 2, side, side, 0, 0, out, out);
            return canvas;
        }
        case 'rotate': {
            const { width, height, matrix } = rotationTransform(W, H, recipe.ops);
            const { canvas, ctx } = prepare(make, width, height, output);
            ctx.setTransform(...matrix);
            ctx.drawImage(source, 0, 0);
            return canvas;
        }
        case 'watermark': {
            const { canvas, ctx } = prepare(make, W, H, output);
            ctx.drawImage(source, 0, 0);
            drawWatermark(ctx, W, H, recipe.mark);
            return canvas;
        }
    }
}

function drawWatermark(ctx: Context, W: number, H: number, mark: WatermarkSettings): void {
    const px = watermarkFontPx(mark.sizePercent, W);
    ctx.font = `${px}px sans-serif`;
    ctx.textBaseline = 'top';
    ctx.textAlign = 'left';
    ctx.fillStyle = mark.color;
    ctx.globalAlpha = watermarkOpacity(mark.opacityPercent);
    const metrics = ctx.measureText(mark.text);
    const w = metrics.width;
    const h = metrics.actualBoundingBoxAscent + metrics.actualBoundingBoxDescent || px * 1.2;
    for (const spot of watermarkSpots(W, H, w, h, px, mark.position, mark.tile)) ctx.fillText(mark.text, spot.x, spot.y);
    ctx.globalAlpha = 1;
}


const FORMAT_NAMES: Readonly<Record<ImageType, string>> = { 'image/png': 'PNG', 'image/jpeg': 'JPEG', 'image/webp': 'WebP' };

/** "当前系统不支持导出 WebP" and the like: the webview has no encoder for the type. */
export const unsupportedFormat = (type: ImageType) => `当前系统不支持导出 ${FORMAT_NAMES[type]}`;

export async function encodeCanvas(canvas: AnyCanvas, output: Output): Promise<Blob> {
    const blob =
        'convertToBlob' in canvas
            ? await canvas.convertToBlob({ type: output.type, quality: output.quality })
            : await new Promise<Blob>((resolve, reject) =>
                  canvas.toBlob((made) => (made ? resolve(made) : reject('图片编码失败')), output.type, output.quality),
              );
    // A canvas without an encoder for the type silently hands back PNG (WebP on some webviews).
    if (blob.type !== output.type) throw unsupportedFormat(output.type);
    return blob;
}
