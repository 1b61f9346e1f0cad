import { toWellFormed } from '../text';
import { fail, ok, type ToolResult } from '../types';

export type UrlEncodeMode = 'component' | 'full';

/**
 * "component" encodes all but A–Z a–z 0–9 - _ . ! ~ * ' ( ); any other mode keeps the URI's
 * reserved characters as well. A lone surrogate is encoded as U+FFFD.
 */
export function urlEncode(text: string, mode: UrlEncodeMode | (string & {})): string {
    const wellFormed = toWellFormed(text);
    return mode === 'component' ? encodeURIComponent(wellFormed) : encodeURI(wellFormed);
}

/** URI-component decoding; a "+" stays a "+". */
export function urlDecode(text: string): ToolResult<{ output: string }> {
    const trimmed = text.trim();
    if (trimmed === '') return fail('请先输入内容');
    try {
        return ok({ output: decodeURIComponent(trimmed) });
    } catch {
        return fail('不是合法的 URL 编码');
    }
}

const WEB_ADDRESS = /^https?:\/\//i;
const PERCENT_ESCAPE = /%[0-9A-Fa-f]{2}/;

export function looksLikeUrlOrEncoded(text: string): boolean {
    const trimmed = text.trim();
    if (trimmed === '') return false;
    return WEB_ADDRESS.test(trimmed) || PERCENT_ESCAPE.test(trimmed);
}
