import { fail, ok, type ToolResult } from '../types';
import { base64UrlDecode } from './base64';

type JsonObject = Record<string, unknown>;

function decodePart(part: string): { value: unknown } | null {
    const decoded = base64UrlDecode(part);
    if (!decoded.ok) return null;
    try {
        return { value: JSON.parse(decoded.output) as unknown };
    } catch {
        return null;
    }
}

const isObject = (value: unknown): value is JsonObject =>
    typeof value === 'object' && value !== null && !Array.isArray(value);

/** Header and payload of a JWT; the signature is neither decoded nor verified. */
export function decodeJwt(text: string): ToolResult<{ header: JsonObject; payload: JsonObject }> {
    const trimmed = text.trim();
    if (trimmed === '') return fail('请先输入 JWT');
    const parts = trimmed.split('.');
    if (parts.length !== 3 || parts.some((part) => part === '')) return fail('不是合法的 JWT');
    const header = decodePart(parts[0]!);
    const payload = decodePart(parts[1]!);
    if (header === null || payload === null) return fail('JWT 解码失败');
    if (!isObject(header.value) || !isObject(payload.value)) return fail('JWT 内容不是对象');
    return ok({ header: header.value, payload: payload.value });
}

const JWT_PART = /^[A-Za-z0-9_=-]+$/;

export function looksLikeJwt(text: string): boolean {
    const parts = text.trim().split('.');
    return parts.length === 3 && parts.every((part) => JWT_PART.test(part));
}
