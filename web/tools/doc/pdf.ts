import { fail, ok, type ToolResult } from '../kit/types';
import { jpegSize } from './jpeg';

export type PageSize = 'a4' | 'letter' | 'fit';
export type Orientation = 'portrait' | 'landscape' | 'auto';
export type Margin = 0 | 12 | 24;

export interface PdfOptions {
    pageSize: PageSize;
    orientation: Orientation;
    margin: Margin;
}

export interface PdfImage {
    jpeg: Uint8Array;
    /** Pixels; read from the JPEG when either is missing. */
    width?: number;
    height?: number;
}

export const MAX_PDF_IMAGES = 50;
export const MAX_IMAGE_BYTES = 20 * 1024 * 1024;

const BASE_SIZES = { a4: [595.28, 841.89], letter: [612, 792] } as const;

/** Any other page size is A4, any other orientation "auto", any other margin 12. */
export function normalizePdfOptions(options: Partial<Record<keyof PdfOptions, unknown>>): PdfOptions {
    const pageSize = options.pageSize === 'letter' || options.pageSize === 'fit' ? options.pageSize : 'a4';
    const orientation = options.orientation === 'portrait' || options.orientation === 'landscape' ? options.orientation : 'auto';
    const margin = options.margin === 0 || options.margin === 24 ? options.margin : 12;
    return { pageSize, orientation, margin };
}

export function pdfPageSize(
    pageSize: PageSize,
    orientation: Orientation,
    imageWidth: number,
    imageHeight: number,
    margin: number,
): { width: number; height: number } {
    if (pageSize === 'fit') {
        return { width: Math.max(1, imageWidth + 2 * margin), height: Math.max(1, imageHeight + 2 * margin) };
    }
    const [w, h] = BASE_SIZES[pageSize];
    const landscape = orientation === 'landscape' || (orientation === 'auto' && imageWidth > imageHeight);
    const short = Math.min(w, h);
    const long = Math.max(w, h);
    return landscape ? { width: long, height: short } : { width: short, height: long };
}

/** The image scaled to fit inside the margins (enlarged when small) and centred; PDF coordinates. */
export function pdfImagePlacement(
    page: { width: number; height: number },
    imageWidth: number,
    imageHeight: number,
    margin: number,
): { x: number; y: number; w: number; h: number } {
    const availableWidth = Math.max(1, page.width - 2 * margin);
    const availableHeight = Math.max(1, page.height - 2 * margin);
    const scale = Math.min(availableWidth / imageWidth, availableHeight / imageHeight);
    const w = imageWidth * scale;
    const h = imageHeight * scale;
    return { x: margin + (availableWidth - w) / 2, y: margin + (availableHeight - h) / 2, w, h };
}

const ascii = (text: string): Uint8Array => {
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
};

/**
 * A PDF 1.4 with one page per image, each image embedded unchanged as a JPEG. The first bad
 * image refuses the whole document.
 */
export function writeImagesPdf(images: readonly PdfImage[], options: Partial<PdfOptions> = {}): ToolResult<{ bytes: Uint8Array }> {
    if (images.length === 0) return fail('请至少添加一张图片');
    if (images.length > MAX_PDF_IMAGES) return fail(`最多 ${MAX_PDF_IMAGES} 张图片`);
    const { pageSize, orientation, margin } = normalizePdfOptions(options);
    const sized: { jpeg: Uint8Array; width: number; height: number }[] = [];
    for (const image of images) {
        if (image.jpeg.length === 0) return fail('图片数据为空');
        if (image.jpeg.length > MAX_IMAGE_BYTES) return fail('单图不能超过 20MB');
        if (image.width && image.height) {
            sized.push({ jpeg: image.jpeg, width: image.width, height: image.height });
            continue;
        }
        const size = jpegSize(image.jpeg);
        if (!size.ok) return size;
        sized.push({ jpeg: image.jpeg, width: size.width, height: size.height });
    }

    const parts: Uint8Array[] = [];
    const offsets: number[] = [];
    let length = 0;
    const put = (part: Uint8Array) => {
        parts.push(part);
        length += part.length;
    };
    const object = (number: number, ...body: (string | Uint8Array)[]) => {
        offsets[number - 1] = length;
        put(ascii(`${number} 0 obj\n`));
        for (const piece of body) put(typeof piece === 'string' ? ascii(piece) : piece);
        put(ascii('endobj\n'));
    };

    put(ascii('%PDF-1.4\n'));
    put(new Uint8Array([0x25, 0xe2, 0xe3, 0xcf, 0xd3, 0x0a]));
    const n = sized.length;
    const kids = sized.map((_, k) => `${3 + 3 * k} 0 R`).join(' ');
    object(1, '<< /Type /Catalog /Pages 2 0 R >>\n');
    object(2, `<< /Type /Pages /Count ${n} /Kids [${kids}] >>\n`);
    sized.forEach((image, k) => {
        const page = pdfPageSize(pageSize, orientation, image.width, image.height, margin);
        const place = pdfImagePlacement(page, image.width, image.height, margin);
        const pageNumber = 3 + 3 * k;
        object(
            pageNumber,
            `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${page.width.toFixed(2)} ${page.height.toFixed(2)}] ` +
                `/Resources << /XObject << /Im${k} ${pageNumber + 2} 0 R >> >> /Contents ${pageNumber + 1} 0 R >>\n`,
        );
        const stream =
            `q\n${place.w.toFixed(4)} 0 0 ${place.h.toFixed(4)} ${place.x.toFixed(4)} ${place.y.toFixed(4)} cm\n` +
            `/Im${k} Do\nQ\n`;
        object(pageNumber + 1, `<< /Length ${stream.length} >>\nstream\n${stream}endstream\n`);
        object(
            pageNumber + 2,
            `<< /Type /XObject /Subtype /Image /Width ${image.width} /Height ${image.height} ` +
                `/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length ${image.jpeg.length} >>\nstream\n`,
            image.jpeg,
            '\nendstream\n',
        );
    });

    const xref = length;
    const count = offsets.length + 1;
    let table = `xref\n0 ${count}\n0000000000 65535 f \n`;
    for (const offset of offsets) table += `${String(offset).padStart(10, '0')} 00000 n \n`;
    put(ascii(table));
    put(ascii(`trailer\n<< /Size ${count} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`));

    const bytes = new Uint8Array(length);
    let at = 0;
    for (const part of parts) {
        bytes.set(part, at);
        at += part.length;
    }
    return ok({ bytes });
}
