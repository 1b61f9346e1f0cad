import { fail, ok, type ToolResult } from '../kit/types';

export const NOT_JPEG = '该格式不含 EXIF，仅支持 JPEG';

export function isJpeg(bytes: Uint8Array): boolean {
    return bytes.length >= 3 && bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff;
}

type Tags = Record<string, unknown>;

const present = (value: unknown) => value !== undefined && value !== null && value !== '';
const first = (tags: Tags, ...keys: string[]) => keys.map((key) => tags[key]).find(present);
const pad = (n: number) => String(n).padStart(2, '0');

/** A capture time as recorded: the reader gives it as a local date and time. */
export function captureTimeText(value: unknown): string {
    if (value instanceof Date && !Number.isNaN(value.getTime())) {
        return `${value.getFullYear()}-${pad(value.getMonth() + 1)}-${pad(value.getDate())} ${pad(value.getHours())}:${pad(
            value.getMinutes(),
        )}:${pad(value.getSeconds())}`;
    }
    return String(value);
}

function exposureText(value: unknown): string {
    if (typeof value !== 'number') return String(value);
    return value >= 1 ? `${value}s` : `1/${Math.round(1 / value)}s`;
}

/** The rows shown for the metadata the reader found: label and value, missing values left out. */
export function exifRows(tags: Tags | undefined | null): [string, string][] {
    if (!tags) return [];
    const rows: [string, string][] = [];
    const add = (label: string, value: unknown, format: (v: unknown) => string = String) => {
        if (present(value)) rows.push([label, format(value)]);
    };
    add('相机品牌', tags.Make);
    add('相机型号', tags.Model);
    add('镜头', first(tags, 'LensModel', 'Lens', 'LensMake'));
    add('光圈', first(tags, 'FNumber', 'ApertureValue'), (v) => `f/${String(v)}`);
    add('快门', tags.ExposureTime, exposureText);
    add('ISO', first(tags, 'ISO', 'ISOSpeedRatings'));
    add('焦距', tags.FocalLength, (v) => `${String(v)}mm`);
    add('拍摄时间', first(tags, 'DateTimeOriginal', 'CreateDate', 'DateTime'), captureTimeText);
    if (typeof tags.latitude === 'number' && typeof tags.longitude === 'number') {
        rows.push(['GPS', `${tags.latitude.toFixed(6)}, ${tags.longitude.toFixed(6)}`]);
    }
    return rows;
}

/** Reads the metadata with the reader, loaded on first use. */
export async function readExif(file: Blob): Promise<Tags | undefined> {
    const { default: exifr } = await import('exifr');
    return (await exifr.parse(file, {
        tiff: true,
        exif: true,
        gps: true,
        interop: true,
        translateKeys: true,
        translateValues: true,
        reviveValues: true,
        sanitize: true,
        mergeOutput: true,
    })) as Tags | undefined;
}

const ICC = [0x49, 0x43, 0x43, 0x5f, 0x50, 0x52, 0x4f, 0x46, 0x49, 0x4c, 0x45, 0x00]; // "ICC_PROFILE\0"

function isIccSegment(bytes: Uint8Array, payload: number, length: number): boolean {
    if (length - 2 < ICC.length) return false;
    return ICC.every((byte, i) => bytes[payload + i] === byte);
}

// Dropped: APP1 (EXIF, XMP), APP3–APP15 and comments; APP2 only unless it is an ICC profile.
function dropped(marker: number, bytes: Uint8Array, at: number, length: number): boolean {
    if (marker === 0xe1 || marker === 0xfe) return true;
    if (marker >= 0xe3 && marker <= 0xef) return true;
    return marker === 0xe2 && !isIccSegment(bytes, at + 4, length);
}

/**
 * The JPEG with its metadata segments removed; everything from the start of the scan on is kept
 * byte for byte. Kept pieces are collected as views and joined once.
 */
export function stripJpegMetadata(bytes: Uint8Array): ToolResult<{ bytes: Uint8Array }> {
    if (!isJpeg(bytes)) return fail(NOT_JPEG);
    const parts: Uint8Array[] = [bytes.subarray(0, 2)];
    const end = bytes.length;
    let pos = 2;
    while (pos < end) {
        if (bytes[pos] !== 0xff) {
            parts.push(bytes.subarray(pos));
            break;
        }
        if (pos + 1 >= end) {
            parts.push(bytes.subarray(pos));
            break;
        }
        const marker = bytes[pos + 1]!;
        if (marker === 0xff) {
            pos += 1;
            continue;
        }
        if (marker === 0xd9) {
            parts.push(bytes.subarray(pos, pos + 2));
            break;
        }
        if (marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
            parts.push(bytes.subarray(pos, pos + 2));
            pos += 2;
            continue;
        }
        if (marker === 0xda) {
            parts.push(bytes.subarray(pos));
            break;
        }
        if (end - pos < 4) break;
        const length = (bytes[pos + 2]! << 8) | bytes[pos + 3]!;
        if (length < 2) return fail('JPEG 段长度异常');
        if (pos + 2 + length > end) return fail('JPEG 数据不完整');
        if (!dropped(marker, bytes, pos, length)) parts.push(bytes.subarray(pos, pos + 2 + length));
        pos += 2 + length;
    }
    const size = parts.reduce((sum, part) => sum + part.length, 0);
    const out = new Uint8Array(size);
    let at = 0;
    for (const part of parts) {
        out.set(part, at);
        at += part.length;
    }
    return ok({ bytes: out });
}
