import { startTransition, useEffect, useState } from 'react';
import { useRehearsing } from '../../core/loadable';

/** About a panel's height of list rows. */
export const FIRST_ROWS = 16;

/**
 * How many of a list's rows to draw: the first `first` in the frame the list comes in with,
 * all of them from the frame after, so a long list does not hold up the panel's first frame.
 */
export function useRowsDrawn(count: number, first = FIRST_ROWS): number {
    const [all, setAll] = useState(false);
    // A rehearsal that drew the first rows has drawn every kind of row there is.
    const rehearsing = useRehearsing();
    const waiting = !all && count > first && !rehearsing;
    useEffect(() => {
        if (!waiting) return undefined;
        let timer = 0;
        // After the frame is painted: a task queued from the frame's animation callback.
        const frame = requestAnimationFrame(() => {
            timer = window.setTimeout(() => startTransition(() => setAll(true)), 0);
        });
        return () => {
            cancelAnimationFrame(frame);
            window.clearTimeout(timer);
        };
    }, [waiting]);
    return all ? count : Math.min(count, first);
}
