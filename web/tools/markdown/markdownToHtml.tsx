import { renderToStaticMarkup } from 'react-dom/server';
import Markdown from 'react-markdown';
import remarkGfm from 'remark-gfm';

const plugins = [remarkGfm];

/**
 * GFM to static HTML: raw HTML in the Markdown stays text, unsafe link targets are dropped,
 * and the markup carries no script or handler.
 */
export function markdownToHtml(markdown: string): string {
    if (markdown === '') return '';
    return renderToStaticMarkup(<Markdown remarkPlugins={plugins}>{markdown}</Markdown>);
}
