// Query strings: read from a full address or a bare query, and built from key/value rows.
import { fail, ok, type ToolResult } from '../kit/types';
import { urlEncode } from '../kit/validators';

export const URL_PARAMS_SAMPLE = 'https://example.com/search?a=1&b=%E4%B8%AD';

export interface QueryPair {
    key: string;
    /** As written. */
    raw: string;
    decoded: string;
}

/** "+" is a blank; a malformed escape leaves the text with only the "+" replaced. */
export function decodeQueryPart(text: string): string {
    const spaced = text.replace(/\+/g, ' ');
    try {
        return decodeURIComponent(spaced);
    } catch {
        return spaced;
    }
}

function queryOf(text: string): string | null {
    const question = text.indexOf('?');
    if (question !== -1) {
        const rest = text.slice(question + 1);
        const hash = rest.indexOf('#');
        return (hash === -1 ? rest : rest.slice(0, hash)).trim();
    }
    if (!text.includes('=') && !text.includes('&')) return null;
    const hash = text.indexOf('#');
    return hash === -1 ? text : text.slice(0, hash);
}

export function parseQuery(text: string): ToolResult<{ pairs: QueryPair[] }> {
    const trimmed = text.trim();
    if (trimmed === '') return fail('请粘贴 URL 或查询串');
    const query = queryOf(trimmed);
    const pairs: QueryPair[] = [];
    for (const piece of (query ?? '').split('&')) {
        if (piece === '') continue;
        const equals = piece.indexOf('=');
        const key = equals === -1 ? piece : piece.slice(0, equals);
        const raw = equals === -1 ? '' : piece.slice(equals + 1);
        pairs.push({ key: decodeQueryPart(key), raw, decoded: decodeQueryPart(raw) });
    }
    return pairs.length === 0 ? fail('无查询参数') : ok({ pairs });
}

export const pairsAsText = (pairs: readonly QueryPair[]) =>
    pairs.map((pair) => `${pair.key}=${pair.decoded}`).join('\n');

export interface QueryRow {
    key: string;
    value: string;
}

export const START_ROWS: readonly QueryRow[] = [
    { key: 'q', value: '中文 词' },
    { key: 'page', value: '2' },
];

// The form encoding: URI-component escapes with blanks as "+".
const formEncode = (text: string) => urlEncode(text, 'component').replace(/%20/g, '+');

export function buildQuery(rows: readonly QueryRow[], encode: boolean): ToolResult<{ output: string }> {
    const used = rows.filter((row) => row.key.trim() !== '');
    if (used.length === 0) return fail('请至少填写一个键');
    const part = encode ? formEncode : (text: string) => text;
    return ok({ output: used.map((row) => `${part(row.key)}=${part(row.value)}`).join('&') });
}
