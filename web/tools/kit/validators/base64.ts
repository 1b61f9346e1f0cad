import { utf8Bytes, utf8Text } from '../text';
import { fail, ok, type ToolResult } from '../types';

const CHUNK = 0x8000;

function bytesToBase64(bytes: Uint8Array): string {
    let binary = '';
    for (let i = 0; i < bytes.length; i += CHUNK) {
        binary += String.fromCharCode(...bytes.subarray(i, i + CHUNK));
    }
    return btoa(binary);
}

/** Standard Base64 (with padding) of the text's UTF-8 bytes; lone surrogates become U+FFFD. */
export function base64Encode(text: string): string {
    return bytesToBase64(utf8Bytes(text));
}

/** Forgiving Base64 decoding (whitespace dropped, padding optional) to bytes, or null. */
export function base64ToBytes(text: string): Uint8Array | null {
    let binary: string;
    try {
        binary = atob(text);
    } catch {
        return null;
    }
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
}

function decodeToText(text: string): ToolResult<{ output: string }> {
    const bytes = base64ToBytes(text);
    return bytes === null ? fail('不是合法的 Base64') : ok({ output: utf8Text(bytes) });
}

export function base64Decode(text: string): ToolResult<{ output: string }> {
    const trimmed = text.trim();
    if (trimmed === '') return fail('请先输入 Base64');
    return decodeToText(trimmed);
}

const BASE64_SHAPE = /^[A-Za-z0-9+/]+={0,2}$/;

export function looksLikeBase64(text: string): boolean {
    const trimmed = text.trim();
    return trimmed !== '' && trimmed.length % 4 === 0 && BASE64_SHAPE.test(trimmed);
}

/** Base64url ("-", "_", padding optional) to text. */
export function base64UrlDecode(text: string): ToolResult<{ output: string }> {
    const standard = text.replace(/-/g, '+').replace(/_/g, '/');
    return decodeToText(standard + '='.repeat((4 - (standard.length % 4)) % 4));
}
