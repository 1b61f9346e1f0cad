import { useEffect } from 'react';
import { shownPanel, useUiStore } from '../stores/uiStore';
import { isEscapeClaimed } from './escapeClaims';
import { openPanelWithFocus } from './focus';
import { isKeyWindow } from './keyWindow';
import { isModalOpen } from './modal';
import { isSomethingOpen } from './openState';
import { cyclePanel } from './panelOrder';

export const APP_KEY_EVENT = 'zemlo-app-key';
export const DUPLICATE_KEY_MS = 50;

export interface AppKeyDetail {
    key: string;
    shiftKey: boolean;
}

const ARROWS = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight']);

// Arrows keep their default, so nothing on a keydown tells a listener that the routing has
// already passed it on as `zemlo-app-key`. These marks do, for listeners that take both.
const routedKeydowns = new WeakSet<Event>();
let keydownInRouting: KeyboardEvent | null = null;

/** True when the routing passed this arrow keydown on as `zemlo-app-key`. */
export function wasRoutedAsAppKey(event: Event): boolean {
    return routedKeydowns.has(event);
}

/** The keydown whose `zemlo-app-key` is being dispatched right now, if any. */
export function keydownBeingRouted(): KeyboardEvent | null {
    return keydownInRouting;
}

/**
 * The page's key handler, for the capture phase. The webview can hand one press to the page
 * twice, so a routed key of the same name within 50 ms of the last accepted one is dropped.
 */
export function createKeyRouter(now: () => number = () => performance.now()) {
    let last: { name: string; at: number } | null = null;

    const accept = (name: string): boolean => {
        const at = now();
        if (last && last.name === name && at - last.at < DUPLICATE_KEY_MS) return false;
        last = { name, at };
        return true;
    };

    return (event: KeyboardEvent): void => {
        if (event.isComposing || event.keyCode === 229) return;
        if (isModalOpen() || !isKeyWindow()) return;
        const ui = useUiStore.getState();

        if (event.key === 'Escape') {
            if (isEscapeClaimed(event)) return;
            if (isSomethingOpen(ui) && accept('Escape')) {
                event.preventDefault();
                ui.closePanels();
            }
            return;
        }

        if (event.key === 'Tab') {
            const covered = ui.isLoginPanelOpen || ui.isOccupationPickerOpen;
            const panel = shownPanel(ui);
            if (panel === 'none' || covered) return;
            event.preventDefault();
            if (!accept(event.shiftKey ? 'Shift+Tab' : 'Tab')) return;
            openPanelWithFocus(cyclePanel(panel, event.shiftKey ? -1 : 1));
            return;
        }

        // Arrows keep their default, so the caret still moves inside text fields.
        if (!ARROWS.has(event.key) || !accept(event.key)) return;
        routedKeydowns.add(event);
        keydownInRouting = event;
        try {
            window.dispatchEvent(
                new CustomEvent<AppKeyDetail>(APP_KEY_EVENT, {
                    detail: { key: event.key, shiftKey: event.shiftKey },
                }),
            );
        } finally {
            keydownInRouting = null;
        }
    };
}

export interface MoveFilters {
    /** Whether the keydown path considers this key; it may also act on keys of its own. */
    keydown(event: KeyboardEvent): boolean;
    /** Whether the routed path considers the press behind a `zemlo-app-key`. */
    appKey?(source: KeyboardEvent): boolean;
}

/**
 * Hands `move` each press once, whichever way it reaches the page: as the capture-phase keydown
 * or, where the routing runs, as its `zemlo-app-key`. A press `move` uses loses its default.
 * Gives the function that stops listening.
 */
export function listenForMoves(
    move: (key: string | undefined) => boolean,
    filters: MoveFilters,
): () => void {
    const handled = new WeakSet<Event>();
    const onKeyDown = (event: KeyboardEvent) => {
        if (!filters.keydown(event)) return;
        // Already handled through its `zemlo-app-key`, or dropped by the routing as a repeat.
        if (wasRoutedAsAppKey(event)) return;
        if (move(event.key)) {
            event.preventDefault();
            handled.add(event);
        }
    };
    const onAppKey = (event: Event) => {
        const source = keydownBeingRouted();
        if (source && (handled.has(source) || filters.appKey?.(source) === false)) return;
        const detail = (event as CustomEvent<Partial<AppKeyDetail> | null>).detail;
        if (move(detail?.key)) source?.preventDefault();
    };
    window.addEventListener('keydown', onKeyDown, true);
    window.addEventListener(APP_KEY_EVENT, onAppKey);
    return () => {
        window.removeEventListener('keydown', onKeyDown, true);
        window.removeEventListener(APP_KEY_EVENT, onAppKey);
    };
}

/** Routes Escape, Tab and the arrows before any element of the page sees them. */
export function useKeyboardRouting(): void {
    useEffect(() => {
        const route = createKeyRouter();
        window.addEventListener('keydown', route, true);
        return () => window.removeEventListener('keydown', route, true);
    }, []);
}
