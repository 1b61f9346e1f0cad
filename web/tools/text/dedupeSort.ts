import { splitLines } from '../kit/text';

export type SortOrder = 'none' | 'asc' | 'desc';

export interface DedupeOptions {
    dedupe: boolean;
    ignoreCase: boolean;
    trim: boolean;
    order: SortOrder;
}

export const DEFAULT_DEDUPE_OPTIONS: DedupeOptions = {
    dedupe: true,
    ignoreCase: false,
    trim: true,
    order: 'asc',
};

/** One line per entry: trimmed, de-duplicated (first kept) and sorted as the options say. */
export function dedupeSort(text: string, options: DedupeOptions): string {
    let lines = splitLines(text);
    if (options.trim) lines = lines.map((line) => line.trim());
    if (options.dedupe) {
        const seen = new Set<string>();
        lines = lines.filter((line) => {
            const key = options.ignoreCase ? line.toLowerCase() : line;
            if (seen.has(key)) return false;
            seen.add(key);
            return true;
        });
    }
    if (options.order !== 'none') {
        const collator = new Intl.Collator('zh-CN', {
            numeric: true,
            sensitivity: options.ignoreCase ? 'accent' : 'variant',
        });
        const sign = options.order === 'desc' ? -1 : 1;
        lines = [...lines].sort((a, b) => sign * collator.compare(a, b));
    }
    return lines.join('\n');
}
