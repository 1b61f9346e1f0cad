import { useEffect, useLayoutEffect, useRef } from 'react';
import { listenForMoves } from '../../core/focus/keyRouting';
import { useRehearsing } from '../../core/loadable';
import { fieldTakesKey, tabBeside, type NotebookTabId } from './tabs';

const SWIPE_PX = 56;

/**
 * Moves between tabs with the left and right arrows, at the edge of a field's text. A press
 * reaches the page as a capture-phase keydown and, where the key routing runs, again as
 * `zemlo-app-key`; it moves one tab either way.
 */
export function useTabKeys(current: () => NotebookTabId, show: (tab: NotebookTabId) => void) {
    const latest = useRef({ current, show });
    useLayoutEffect(() => {
        latest.current = { current, show };
    });
    // A notebook drawn for a rehearsal takes no key of the page.
    const rehearsing = useRehearsing();

    useEffect(() => {
        if (rehearsing) return undefined;
        const move = (key: string | undefined): boolean => {
            if (key === undefined || fieldTakesKey(document.activeElement, key)) return false;
            const target = tabBeside(latest.current.current(), key);
            if (target === null) return false;
            latest.current.show(target);
            return true;
        };
        // A held modifier stops the keydown path only: the routed event does not carry it.
        return listenForMoves(move, {
            keydown: (event) =>
                (event.key === 'ArrowLeft' || event.key === 'ArrowRight') &&
                !event.isComposing &&
                event.keyCode !== 229 &&
                !event.altKey &&
                !event.metaKey &&
                !event.ctrlKey,
        });
    }, [rehearsing]);
}

/** A horizontal swipe of at least 56 px over `target` moves one tab. */
export function useTabSwipe(
    target: () => HTMLElement | null,
    current: () => NotebookTabId,
    show: (tab: NotebookTabId) => void,
) {
    const latest = useRef({ current, show });
    useLayoutEffect(() => {
        latest.current = { current, show };
    });

    useEffect(() => {
        const element = target();
        if (element === null) return undefined;
        let startX: number | null = null;
        const onStart = (event: TouchEvent) => {
            startX = event.changedTouches[0]?.clientX ?? null;
        };
        const onEnd = (event: TouchEvent) => {
            const from = startX;
            startX = null;
            const to = event.changedTouches[0]?.clientX;
            if (from === null || to === undefined) return;
            const distance = to - from;
            if (Math.abs(distance) < SWIPE_PX) return;
            const next = tabBeside(
                latest.current.current(),
                distance < 0 ? 'ArrowRight' : 'ArrowLeft',
            );
            if (next !== null) latest.current.show(next);
        };
        element.addEventListener('touchstart', onStart, { passive: true });
        element.addEventListener('touchend', onEnd, { passive: true });
        return () => {
            element.removeEventListener('touchstart', onStart);
            element.removeEventListener('touchend', onEnd);
        };
    }, [target]);
}
