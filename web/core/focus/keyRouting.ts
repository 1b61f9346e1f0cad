import { useEffect } from 'react';
import { useUiStore } from '../stores/uiStore';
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

/** True when the routing handled this arrow keydown (dispatched it, or dropped it as a repeat). */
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
            if (isSomethingOpen(ui) && accept('Escape')) {
                event.preventDefault();
                ui.closePanels();
            }
            return;
        }

        if (event.key === 'Tab') {
            const covered = ui.isLoginPanelOpen || ui.isOccupationPickerOpen;
            if (ui.activePanel === 'none' || covered) return;
            event.preventDefault();
            if (!accept(event.shiftKey ? 'Shift+Tab' : 'Tab')) return;
            openPanelWithFocus(cyclePanel(ui.activePanel, event.shiftKey ? -1 : 1));
            return;
        }

        // Arrows keep their default, so the caret still moves inside text fields.
        if (!ARROWS.has(event.key)) return;
        routedKeydowns.add(event);
        if (!accept(event.key)) return;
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

/** Routes Escape, Tab and the arrows before any element of the page sees them. */
export function useKeyboardRouting(): void {
    useEffect(() => {
        const route = createKeyRouter();
        window.addEventListener('keydown', route, true);
        return () => window.removeEventListener('keydown', route, true);
    }, []);
}
