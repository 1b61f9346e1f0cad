import { base64ToBytes } from '../kit/validators/base64';
import { fail, ok, type ToolResult } from '../kit/types';

export const MAX_BASE64_TEXT = 5 * 1024 * 1024;
/** Pictures up to this size encode to at most 4 MB of Base64, within what the decode side takes. */
export const MAX_ENCODE_BYTES = 3 * 1024 * 1024;

const DATA_URL = /^data:([^,]*?)(;base64)?,([\s\S]*)$/i;
const BASE64_BODY = /^[A-Za-z0-9+/]+={0,2}$/;

export interface Base64Image {
    /** The picture's type: the data URL's, else application/octet-stream; image/png for plain Base64. */
    type: string;
    /** Standard Base64 without whitespace. */
    base64: string;
}

/** A data URL with ";base64", or plain Base64 text, checked but not yet decoded. */
export function parseBase64Image(text: string): ToolResult<Base64Image> {
    if (text.length > MAX_BASE64_TEXT) return fail('文本超过 5MB，请缩小后再试');
    const trimmed = text.trim();
    if (trimmed === '') return fail('请粘贴 Base64 或 DataURL');
    let type = 'image/png';
    let body = trimmed;
    const match = DATA_URL.exec(trimmed);
    if (match) {
        if (!match[2]) return fail('仅支持 base64 形式的 DataURL');
        type = match[1]!.trim() || 'application/octet-stream';
        body = match[3]!;
    }
    const base64 = body.replace(/\s+/g, '');
    if (base64 === '' || base64.length % 4 !== 0 || !BASE64_BODY.test(base64)) return fail('Base64 内容无效');
    return ok({ type, base64 });
}

/** Why the file cannot be encoded as Base64, or an empty text when it can. */
export function encodeRefusal(file: { type: string; size: number }): string {
    if (!file.type.startsWith('image/')) return '请选择图片文件';
    if (file.size > MAX_ENCODE_BYTES) return '图片超过 3MB，请缩小后再试';
    return '';
}

/** The file extension for a picture of that type. */
export function extensionForType(type: string): 'jpg' | 'webp' | 'png' {
    const lower = type.toLowerCase();
    if (lower.includes('jpeg')) return 'jpg';
    if (lower.includes('webp')) return 'webp';
    return 'png';
}

/** A data URL decoded in code (never fetched): its bytes as a blob of its type, or null. */
export function dataUrlToBlob(dataUrl: string): Blob | null {
    const parsed = parseBase64Image(dataUrl);
    if (!parsed.ok) return null;
    const bytes = base64ToBytes(parsed.base64);
    return bytes ? new Blob([bytes as BlobPart], { type: parsed.type }) : null;
}
