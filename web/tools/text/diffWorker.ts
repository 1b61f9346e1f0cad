// Compares two texts away from the page: a line diff of long, different texts takes seconds, and
// ending the worker is the only way to stop it.
import { compareTexts, DIFF_BLOCK_LINES, diffBlocks } from './textDiff';

export interface DiffRequest {
    id: number;
    original: string;
    changed: string;
}

self.onmessage = (event: MessageEvent<DiffRequest>) => {
    const { id, original, changed } = event.data;
    self.postMessage({ id, blocks: diffBlocks(compareTexts(original, changed), DIFF_BLOCK_LINES) });
};
