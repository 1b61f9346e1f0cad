/** Length in Unicode code points, so an emoji counts once. */
export function codePointLength(text: string): number {
    let count = 0;
    for (const _ of text) count += 1;
    return count;
}

/** The first `limit` code points of the text. */
export function firstCodePoints(text: string, limit: number): string {
    if (text.length <= limit) return text;
    return Array.from(text).slice(0, limit).join('');
}
