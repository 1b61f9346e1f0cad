import { formatJson, looksLikeBase64, looksLikeJwt, looksLikeTimestampOrDate, looksLikeUrlOrEncoded } from '../kit/validators';

/** Longer clipboard text suits no tool; it is refused before anything parses it. */
export const CLIPBOARD_TEXT_LIMIT = 200_000;

const HEX_COLOR = /^#?([0-9A-Fa-f]{3}|[0-9A-Fa-f]{6})$/;
const AMOUNT = /^-?\d+(\.\d+)?$/;
// Any text below the length limit.
const anyText = () => true;

const FITS: Readonly<Record<string, (text: string) => boolean>> = {
    json: (text) => formatJson(text, 2).ok,
    jwt: looksLikeJwt,
    url: looksLikeUrlOrEncoded,
    base64: looksLikeBase64,
    timestamp: looksLikeTimestampOrDate,
    color: (text) => HEX_COLOR.test(text.trim()),
    'amount-cn': (text) => AMOUNT.test(text.trim().replace(/,/g, '')),
    'date-timezone': (text) => !Number.isNaN(Date.parse(text.trim())),
    'word-count': anyText,
    'dedupe-sort': anyText,
    'text-diff': anyText,
    'markdown-preview': anyText,
    'csv-json': anyText,
    'strip-blank': anyText,
    regex: anyText,
    'yaml-json': anyText,
    'table-markdown': anyText,
};

// Fitting text is handed to these too, but they start with their own input.
const IGNORE_INITIAL_INPUT = new Set(['strip-blank', 'regex', 'yaml-json', 'table-markdown']);

/** Whether opening the tool reads the clipboard at all: only tools that start with its text do. */
export function takesClipboard(slug: string): boolean {
    return Object.hasOwn(FITS, slug) && !IGNORE_INITIAL_INPUT.has(slug);
}

/**
 * Whether clipboard text suits the tool as its initial input; blank text never does, nor text of
 * `CLIPBOARD_TEXT_LIMIT` characters or more.
 */
export function clipboardFitsTool(slug: string, text: string | null | undefined): boolean {
    if (typeof text !== 'string') return false;
    const trimmed = text.trim();
    if (trimmed === '' || trimmed.length >= CLIPBOARD_TEXT_LIMIT) return false;
    const fits = Object.hasOwn(FITS, slug) ? FITS[slug] : undefined;
    return fits !== undefined && fits(text);
}
