import { canvasToBlob } from '../kit/download';
import { fail, ok, type ToolResult } from '../kit/types';

export type BarcodeFormat = 'CODE128' | 'EAN13' | 'EAN8' | 'UPC' | 'CODE39';

export const BARCODE_FORMATS: { value: BarcodeFormat; label: string; refusal: string }[] = [
    { value: 'CODE128', label: 'Code128', refusal: '这个内容生成不了 Code128' },
    { value: 'EAN13', label: 'EAN-13', refusal: 'EAN-13 需要 12 或 13 位数字' },
    { value: 'EAN8', label: 'EAN-8', refusal: 'EAN-8 需要 7 或 8 位数字' },
    { value: 'UPC', label: 'UPC', refusal: 'UPC 需要 11 或 12 位数字' },
    { value: 'CODE39', label: 'Code39', refusal: 'Code39 只用大写字母、数字和少量符号' },
];

/** Draws the trimmed value into the SVG; the library loads on first use. */
export async function drawBarcode(svg: SVGSVGElement, value: string, format: BarcodeFormat): Promise<ToolResult> {
    const trimmed = value.trim();
    if (trimmed === '') return fail('先填要编码的内容');
    const refusal = BARCODE_FORMATS.find((f) => f.value === format)!.refusal;
    const { default: JsBarcode } = await import('jsbarcode');
    let valid = true;
    try {
        JsBarcode(svg, trimmed, {
            format,
            displayValue: true,
            margin: 12,
            height: 80,
            lineColor: '#111111',
            valid: (isValid) => {
                valid = isValid;
            },
        });
    } catch {
        return fail(refusal);
    }
    return valid ? ok({}) : fail(refusal);
}

/** The SVG's size in pixels, each side at least 1. */
export function svgSize(svg: SVGSVGElement): { width: number; height: number } {
    const read = (name: string) => Math.max(1, Math.round(parseFloat(svg.getAttribute(name) ?? '') || 0));
    return { width: read('width'), height: read('height') };
}

/** The drawn barcode as a PNG at twice its size on white. */
export async function barcodePng(svg: SVGSVGElement): Promise<Blob> {
    const { width, height } = svgSize(svg);
    const source = new XMLSerializer().serializeToString(svg);
    const url = URL.createObjectURL(new Blob([source], { type: 'image/svg+xml' }));
    try {
        const image = new Image();
        image.src = url;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = width * 2;
        canvas.height = height * 2;
        const ctx = canvas.getContext('2d');
        if (!ctx) throw '无法创建画布';
        ctx.fillStyle = '#ffffff';
        ctx.fillRect(0, 0, canvas.width, canvas.height);
        ctx.drawImage(image, 0, 0, canvas.width, canvas.height);
        return await canvasToBlob(canvas, 'image/png');
    } finally {
        URL.revokeObjectURL(url);
    }
}
