import { renderToStaticMarkup } from 'react-dom/server';
import { App } from './bar/App';

/** The page's first frame as markup, written into index.html at build so it paints before any
 * script runs. It takes no input until the page's own render replaces it, so it carries no
 * component names: whatever waits for a component finds the live one. */
export function renderFirstFrame(): string {
    return renderToStaticMarkup(<App />).replace(/ data-component="[^"]*"/g, '');
}
