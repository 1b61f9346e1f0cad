import { firstCodePoints } from './codePoints';

export const NAME_LIMIT = 40;

const SCHEME = /^[a-z][a-z0-9+.-]*:\/\//i;
const BLANK = /\s/;
const DOTTED_IPV4 = /^\d{1,3}(?:\.\d{1,3}){3}$/;
const LOCAL_PREFIXES = ['localhost', '127.', '0.0.0.0', '[::1]', '::1'];

const asText = (value: unknown) =>
    (value === null || value === undefined ? '' : String(value)).trim();

/** Whether a typed text reads as a web address rather than a name or phrase. */
export function looksLikeUrl(value: unknown): boolean {
    const text = asText(value);
    if (text === '' || BLANK.test(text) || text.includes('@')) return false;
    if (SCHEME.test(text)) return true;
    const head = text.split('/', 1)[0]!;
    return head.includes('.') && !head.startsWith('.') && !head.endsWith('.');
}

function isRefusedHost(host: string): boolean {
    if (host === '' || DOTTED_IPV4.test(host) || host.endsWith('.local')) return true;
    return LOCAL_PREFIXES.some((prefix) => host.startsWith(prefix));
}

/**
 * The address in its standard form (https:// added when it has no scheme), or null when it
 * is not an http/https address of a public-looking host.
 */
export function normalizeSiteUrl(value: unknown): string | null {
    const text = asText(value);
    if (text === '' || BLANK.test(text)) return null;
    let url: URL;
    try {
        url = new URL(SCHEME.test(text) ? text : `https://${text}`);
    } catch {
        return null;
    }
    if (url.protocol !== 'http:' && url.protocol !== 'https:') return null;
    // Text before an "@" would be sent as a sign-in and hides the real host ("mailto:a@b.com"
    // reads as user "mailto" at b.com).
    if (url.username !== '' || url.password !== '') return null;
    const host = url.hostname.toLowerCase().replace(/\.$/, '');
    if (isRefusedHost(host)) return null;
    if (url.hostname !== host) url.hostname = host;
    return url.href;
}

/** The host of an address without a leading "www."; the text itself when it has none. */
export function displayHost(value: unknown): string {
    const text = asText(value);
    if (text === '') return '';
    try {
        const host = new URL(SCHEME.test(text) ? text : `https://${text}`).hostname.replace(
            /^www\./i,
            '',
        );
        return host === '' ? text : host;
    } catch {
        return text;
    }
}

/** What the add-site dialog starts with for a search text: a host and address, or a name. */
export function prefillFromText(value: unknown): { name: string; url: string } {
    const text = asText(value);
    if (text === '') return { name: '', url: '' };
    if (looksLikeUrl(text)) {
        return {
            name: firstCodePoints(displayHost(text), NAME_LIMIT),
            url: normalizeSiteUrl(text) ?? text,
        };
    }
    return { name: firstCodePoints(text, NAME_LIMIT), url: '' };
}
