import { renderToStaticMarkup } from 'react-dom/server';
import { App } from './bar/App';

/** The page's first frame as markup, written into index.html at build so it paints before any script runs. */
export function renderFirstFrame(): string {
    return renderToStaticMarkup(<App />);
}
