// Text helpers the tools share. Counts are of code points, not UTF-16 units.

const LINE_BREAK = /\r\n|\r|\n/;

/** Lines split at "\r\n", "\r" or "\n"; an empty text is one empty line. */
export function splitLines(text: string): string[] {
    return text.split(LINE_BREAK);
}

export function codePointLength(text: string): number {
    let count = 0;
    for (const _ of text) count += 1;
    return count;
}

/** The text with every lone surrogate replaced by U+FFFD, so it can be encoded. */
export function toWellFormed(text: string): string {
    let out = '';
    let start = 0;
    for (let i = 0; i < text.length; i++) {
        const unit = text.charCodeAt(i);
        if (unit < 0xd800 || unit > 0xdfff) continue;
        const next = text.charCodeAt(i + 1);
        if (unit <= 0xdbff && next >= 0xdc00 && next <= 0xdfff) {
            i += 1;
            continue;
        }
        out += text.slice(start, i) + '\uFFFD';
        start = i + 1;
    }
    return start === 0 ? text : out + text.slice(start);
}

const utf8 = new TextEncoder();

export function utf8Bytes(text: string): Uint8Array {
    return utf8.encode(text);
}

/** UTF-8 bytes to text; invalid sequences become U+FFFD, a byte-order mark is kept. */
export function utf8Text(bytes: Uint8Array): string {
    return new TextDecoder('utf-8', { ignoreBOM: true }).decode(bytes);
}
