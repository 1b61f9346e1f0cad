import { useCallback, useEffect, useRef, useState } from 'react';
import { readClipboardText } from '../../core/shell/clipboard';
import { recordUsage } from '../../core/usage';
import { findTool, isReady, preloadTool } from '../registry';
import { clipboardFitsTool, takesClipboard } from './clipboardFit';
import { pushRecent } from './storedLists';

/** How long an opening tool waits for the clipboard before it is drawn. */
export const CLIPBOARD_WAIT_MS = 280;

export interface OpenTool {
    /** The open tool's slug, or null in the list view. */
    slug: string | null;
    initialInput: string;
    bodyShown: boolean;
}

const CLOSED: OpenTool = { slug: null, initialInput: '', bodyShown: false };

/**
 * One open tool at a time. Opening a tool that starts with clipboard text peeks at the clipboard
 * and shows the tool when the read ends or after 280 ms, whichever comes first; any other tool is
 * shown at once. Every open and back counts as a new request, so a late answer of an older one
 * changes nothing.
 */
export function useToolOpener() {
    const [state, setState] = useState<OpenTool>(CLOSED);
    const requests = useRef(0);

    useEffect(
        () => () => {
            requests.current += 1;
        },
        [],
    );

    const open = useCallback((slug: string) => {
        const tool = findTool(slug);
        if (!tool || !isReady(tool)) return;
        // The tool's code comes while the clipboard is read.
        void preloadTool(slug);
        const target = slug.trim();
        if (target !== '') recordUsage('tool_use', target);
        pushRecent(slug);
        const request = ++requests.current;
        const latest = () => request === requests.current;
        if (!takesClipboard(slug)) {
            setState({ slug, initialInput: '', bodyShown: true });
            return;
        }
        setState({ slug, initialInput: '', bodyShown: false });

        const show = () => {
            if (latest()) setState((current) => (current.bodyShown ? current : { ...current, bodyShown: true }));
        };
        const timer = setTimeout(show, CLIPBOARD_WAIT_MS);
        const take = (text: string) => {
            // a tool already drawn has read its initial input
            if (latest()) setState((current) => (current.bodyShown ? current : { ...current, initialInput: text }));
        };
        readClipboardText()
            .then(
                (text) => take(text !== null && clipboardFitsTool(slug, text) ? text : ''),
                () => take(''),
            )
            .finally(() => {
                clearTimeout(timer);
                show();
            });
    }, []);

    const back = useCallback(() => {
        requests.current += 1;
        setState(CLOSED);
    }, []);

    return { ...state, open, back };
}
