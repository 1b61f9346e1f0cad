// Runs one pattern at a time away from the page, so a pattern that backtracks for ever can be
// stopped by ending the worker.
import { listMatches } from './regexMatch';

export interface RegexRequest {
    id: number;
    pattern: string;
    flags: string;
    text: string;
}

self.onmessage = (event: MessageEvent<RegexRequest>) => {
    const { id, pattern, flags, text } = event.data;
    self.postMessage({ id, result: listMatches(pattern, flags, text) });
};
