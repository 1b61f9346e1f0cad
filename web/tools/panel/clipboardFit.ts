import { formatJson, looksLikeBase64, looksLikeJwt, looksLikeTimestampOrDate, looksLikeUrlOrEncoded } from '../kit/validators';

export const CLIPBOARD_TEXT_LIMIT = 200_000;

const HEX_COLOR = /^#?([0-9A-Fa-f]{3}|[0-9A-Fa-f]{6})$/;
const AMOUNT = /^-?\d+(\.\d+)?$/;

const shortText = (text: string) => text.trim().length < CLIPBOARD_TEXT_LIMIT;

const FITS: Readonly<Record<string, (text: string) => boolean>> = {
    json: (text) => formatJson(text, 2).ok,
    jwt: looksLikeJwt,
    url: looksLikeUrlOrEncoded,
    base64: looksLikeBase64,
    timestamp: looksLikeTimestampOrDate,
    color: (text) => HEX_COLOR.test(text.trim()),
    'amount-cn': (text) => AMOUNT.test(text.trim().replace(/,/g, '')),
    'date-timezone': (text) => !Number.isNaN(Date.parse(text.trim())),
    'word-count': shortText,
    'dedupe-sort': shortText,
    'text-diff': shortText,
    'markdown-preview': shortText,
    'csv-json': shortText,
    'strip-blank': shortText,
    regex: shortText,
    'yaml-json': shortText,
    'table-markdown': shortText,
};

/** Whether clipboard text suits the tool as its initial input; blank text never does. */
export function clipboardFitsTool(slug: string, text: string | null | undefined): boolean {
    if (typeof text !== 'string' || text.trim() === '') return false;
    const fits = Object.hasOwn(FITS, slug) ? FITS[slug] : undefined;
    return fits !== undefined && fits(text);
}
