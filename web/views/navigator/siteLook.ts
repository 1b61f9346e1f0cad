export const SITE_COLORS = [
    '#0052CC',
    '#5E6AD2',
    '#1C1C1E',
    '#A259FF',
    '#24292F',
    '#4A154B',
    '#172B4D',
    '#F06A6A',
] as const;

/** A steady colour per site: a 31-hash of the lower-cased key over UTF-16 units, 32-bit. */
export function siteColor(key?: string | null, fallback: string | null = ''): string {
    const source = key ? key : fallback ? fallback : '';
    const text = source.trim().toLowerCase() || 'site';
    let hash = 0;
    for (let i = 0; i < text.length; i++) hash = (Math.imul(hash, 31) + text.charCodeAt(i)) | 0;
    return SITE_COLORS[Math.abs(hash) % SITE_COLORS.length]!;
}

const LATIN_LETTER = /^\p{Script=Latin}$/u;

/** The first character of the name, Latin letters in upper case; "?" for no name. */
export function siteInitial(name?: string | null): string {
    const text = (name ?? '').trim();
    if (text === '') return '?';
    const first = String.fromCodePoint(text.codePointAt(0)!);
    return LATIN_LETTER.test(first) ? first.toUpperCase() : first;
}
