import { renderToStaticMarkup } from 'react-dom/server';
import Markdown from 'react-markdown';
import remarkGfm from 'remark-gfm';

const plugins = [remarkGfm];

// Static rendering puts a preload link for every image in front of the markup, meant for a page
// head; Markdown never yields a link element, so every one there is React's own.
const HOISTED_LINKS = /^(?:<link [^>]*>)+/;

/**
 * GFM to static HTML: raw HTML in the Markdown stays text, unsafe link targets are dropped,
 * and the markup carries no script or handler.
 */
export function markdownToHtml(markdown: string): string {
    if (markdown === '') return '';
    return renderToStaticMarkup(<Markdown remarkPlugins={plugins}>{markdown}</Markdown>).replace(HOISTED_LINKS, '');
}
