// Parses the preview's Markdown away from the page: long documents take seconds to parse.
import { previewGroups } from './markdownTree';

export interface MarkdownRequest {
    id: number;
    markdown: string;
}

self.onmessage = (event: MessageEvent<MarkdownRequest>) => {
    const { id, markdown } = event.data;
    self.postMessage({ id, groups: previewGroups(markdown) });
};
