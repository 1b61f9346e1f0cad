import type TurndownService from 'turndown';

/** Markdown converted from HTML. */
export type HtmlConverter = (html: string) => Promise<string>;

const LIST_MARKER_GAP = /^([ \t]*(?:[-*+]|\d+\.)) {2,}/gm;

/** A list marker followed by several blanks keeps one; the whole is trimmed. */
export function tidyMarkdown(markdown: string): string {
    return markdown.replace(LIST_MARKER_GAP, '$1 ').trim();
}

/** A leading byte-order mark dropped, line breaks as "\n". */
export function normaliseHtmlInput(html: string): string {
    return html.replace(/^\uFEFF/, '').replace(/\r\n?/g, '\n');
}

// Parsed where nothing runs: no script executes, no image loads, no handler fires.
function parseInert(html: string): HTMLElement {
    return new DOMParser().parseFromString(html, 'text/html').body;
}

async function createTurndown(): Promise<TurndownService> {
    const [{ default: Turndown }, { gfm }] = await Promise.all([
        import('turndown'),
        import('turndown-plugin-gfm'),
    ]);
    const service = new Turndown({ headingStyle: 'atx', codeBlockStyle: 'fenced', bulletListMarker: '-' });
    service.use(gfm);
    return service;
}

/**
 * A converter of its own for one tool: the converter library loads at the first conversion
 * and is reused after; a failed load is tried again next time. A blank text converts to an
 * empty text without loading anything.
 */
export function createHtmlConverter(load: () => Promise<TurndownService> = createTurndown): HtmlConverter {
    let service: Promise<TurndownService> | null = null;
    return async (html) => {
        if (html.trim() === '') return '';
        service ??= load().catch((error: unknown) => {
            service = null;
            throw error;
        });
        const turndown = await service;
        return tidyMarkdown(turndown.turndown(parseInert(html)));
    };
}
