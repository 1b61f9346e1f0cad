import { smallest } from '../kit/extremes';
import { fail, ok, type ToolResult } from '../kit/types';

export interface TocOptions {
    /** 1 to 6. */
    maxLevel: number;
    links: boolean;
    plainList: boolean;
}

export const DEFAULT_TOC_OPTIONS: TocOptions = { maxLevel: 3, links: true, plainList: false };
export const TOC_SAMPLE = '# 标题 A\n## 子 1\n### x!\n## 子 2';
export const NO_HEADINGS = '没有找到标题';

export interface Heading {
    level: number;
    text: string;
    anchor: string;
}

const FENCE = /^(`{3,}|~{3,})/;
const HEADING = /^(#{1,6})[ \t]+(.*)$/;

/** The anchor a heading gets before repeats are numbered. */
export function anchorOf(text: string): string {
    return text
        .trim()
        .toLowerCase()
        .replace(/\s+/g, '-')
        .replace(/[^\p{L}\p{Nd}_-]/gu, '');
}

/**
 * The anchor itself the first time; a repeat gets "-1", "-2" … counted per plain form, skipping
 * a number another heading already took as its own anchor ("A", "A", "A-1" → a, a-1, a-1-1).
 */
function uniqueAnchor(base: string, used: Map<string, number>): string {
    let anchor = base;
    while (used.has(anchor)) {
        const repeats = used.get(base)! + 1;
        used.set(base, repeats);
        anchor = `${base}-${repeats}`;
    }
    used.set(anchor, 0);
    return anchor;
}

/** The headings outside fenced blocks, each with its unique anchor. */
export function findHeadings(markdown: string): Heading[] {
    const headings: Heading[] = [];
    const used = new Map<string, number>();
    let fenced = false;
    for (const line of markdown.split(/\r?\n/)) {
        if (FENCE.test(line)) {
            fenced = !fenced;
            continue;
        }
        if (fenced) continue;
        const match = HEADING.exec(line);
        if (!match) continue;
        // a closing run of "#" counts only after a blank
        const text = ` ${match[2]}`.replace(/[ \t]+#+[ \t]*$/, '').trim();
        if (text === '') continue;
        headings.push({ level: match[1]!.length, text, anchor: uniqueAnchor(anchorOf(text), used) });
    }
    return headings;
}

export function buildToc(markdown: string, options: TocOptions): ToolResult<{ output: string }> {
    const listed = findHeadings(markdown).filter((heading) => heading.level <= options.maxLevel);
    if (listed.length === 0) return fail(NO_HEADINGS);
    const top = smallest(listed.map((heading) => heading.level));
    const linked = options.links && !options.plainList;
    const lines = listed.map((heading) => {
        const entry = linked ? `[${heading.text}](#${heading.anchor})` : heading.text;
        return `${'  '.repeat(heading.level - top)}- ${entry}`;
    });
    return ok({ output: lines.join('\n') });
}
