import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { KEY_SINK_SELECTOR } from '../../core/focus/focus';
import { listenForMoves } from '../../core/focus/keyRouting';
import { useRehearsing } from '../../core/loadable';

export const PRESSED_MS = 120;
const ACTIVE_SELECTOR = '[data-kb-active="true"]';

export interface ListNavigationOptions {
    enabled: boolean;
    count: number;
    onActivate(index: number): void;
    /** Another list on screen: the highlight starts at the top, even at the same length. */
    resetKey?: string;
}

export interface ListNavigation {
    index: number;
    setIndex(index: number): void;
    pressed: boolean;
}

const isKeySink = (element: Element) => element.matches(KEY_SINK_SELECTOR);

// Arrows move the highlight unless the focus sits where they move a caret.
function arrowsAllowed(focused: Element | null): boolean {
    if (focused instanceof HTMLTextAreaElement) return false;
    if (focused instanceof HTMLInputElement) return isKeySink(focused) || focused.type === 'search';
    return true;
}

// Enter activates unless the focused element has its own meaning for it.
function enterAllowed(focused: Element | null): boolean {
    if (
        focused instanceof HTMLTextAreaElement ||
        focused instanceof HTMLButtonElement ||
        focused instanceof HTMLAnchorElement
    ) {
        return false;
    }
    if (focused instanceof HTMLInputElement) {
        return isKeySink(focused) || focused.type === 'search' || focused.type === 'text';
    }
    return true;
}

const hasCommandModifier = (event: KeyboardEvent) => event.altKey || event.metaKey || event.ctrlKey;

/**
 * Moves a highlight through a list with ArrowUp/ArrowDown (wrapping) and activates it with
 * Enter. A press reaches the page as a keydown and, where the key routing runs, again as
 * `zemlo-app-key`; it moves the highlight once either way.
 */
export function useListNavigation({
    enabled: wanted,
    count,
    onActivate,
    resetKey = '',
}: ListNavigationOptions): ListNavigation {
    // A list drawn for a rehearsal neither takes the page's keys nor scrolls it.
    const rehearsing = useRehearsing();
    const enabled = wanted && !rehearsing;
    const [index, setIndexState] = useState(0);
    const [pressed, setPressed] = useState(false);
    // Reset while rendering, so no later effect can undo a press made on the new list.
    const [seen, setSeen] = useState({ count, resetKey });
    if (seen.count !== count || seen.resetKey !== resetKey) {
        setSeen({ count, resetKey });
        setIndexState(0);
    }

    // The listeners read these, so two presses before a render still move twice.
    const indexRef = useRef(index);
    const countRef = useRef(count);
    const activateRef = useRef(onActivate);
    useLayoutEffect(() => {
        indexRef.current = index;
        countRef.current = count;
        activateRef.current = onActivate;
    });

    const setIndex = useCallback((next: number) => {
        indexRef.current = next;
        setIndexState(next);
    }, []);

    const pressTimer = useRef<number | undefined>(undefined);
    useEffect(() => () => window.clearTimeout(pressTimer.current), []);

    useEffect(() => {
        if (!enabled) return;
        const frame = requestAnimationFrame(() => {
            document
                .querySelector(ACTIVE_SELECTOR)
                ?.scrollIntoView({ block: 'nearest', inline: 'nearest' });
        });
        return () => cancelAnimationFrame(frame);
    }, [enabled, index]);

    useEffect(() => {
        if (!enabled) return;
        // One arrow press; false when the guard leaves it alone.
        const move = (key: string | undefined): boolean => {
            const total = countRef.current;
            const step = key === 'ArrowDown' ? 1 : key === 'ArrowUp' ? -1 : 0;
            if (step === 0 || total <= 0 || !arrowsAllowed(document.activeElement)) return false;
            setIndex((((indexRef.current + step) % total) + total) % total);
            return true;
        };

        const activate = () => {
            const at = indexRef.current;
            setPressed(true);
            window.clearTimeout(pressTimer.current);
            pressTimer.current = window.setTimeout(() => setPressed(false), PRESSED_MS);
            activateRef.current(at);
        };

        return listenForMoves(move, {
            keydown: (event) => {
                if (event.isComposing || event.keyCode === 229 || hasCommandModifier(event)) return false;
                if (event.key !== 'Enter') return true;
                if (countRef.current > 0 && enterAllowed(document.activeElement)) {
                    event.preventDefault();
                    activate();
                }
                return false;
            },
            appKey: (source) => !hasCommandModifier(source),
        });
    }, [enabled, setIndex]);

    return { index, setIndex, pressed };
}
