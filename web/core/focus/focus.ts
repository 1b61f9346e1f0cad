import { invokeWindowStealFocus } from '../commands/windowStealFocus';
import { focusOwnWindow, showOwnWindow, unminimizeOwnWindow } from '../shell/window';
import { shownPanel, useUiStore, type PanelId } from '../stores/uiStore';

export const FIRST_FIELD_SELECTOR = '[data-zemlo-first-field]';
export const PANEL_COMPOSER_SELECTOR = '[data-zemlo-chat-composer="panel"]';
export const COMPOSER_SELECTOR = '[data-zemlo-chat-composer]';
export const KEY_SINK_SELECTOR = '[data-zemlo-key-sink]';
const SEARCH_SELECTOR = 'input[type="search"]';

export const FOCUS_CHAT_EVENT = 'zemlo-focus-chat';
export const COMPOSER_TRIES = 13;
export const COMPOSER_RETRY_MS = 50;
export const PANEL_FOCUS_DELAY_MS = 40;

const noop = () => undefined;

function focusElement(selector: string, within: ParentNode = document): boolean {
    const element = within.querySelector<HTMLElement>(selector);
    if (!element) return false;
    element.focus();
    return document.activeElement === element;
}

/** Focuses the open panel's first field (the first one `within`); true when it took the focus. */
export function focusFirstField(within?: ParentNode): boolean {
    return focusElement(FIRST_FIELD_SELECTOR, within);
}

// The key sink counts as success: it holds the typing until the composer exists.
function focusComposerOnce(): boolean {
    const target =
        document.querySelector<HTMLElement>(PANEL_COMPOSER_SELECTOR) ??
        document.querySelector<HTMLElement>(COMPOSER_SELECTOR) ??
        document.querySelector<HTMLElement>(KEY_SINK_SELECTOR);
    if (!target) return false;
    target.focus();
    return document.activeElement === target;
}

/** Asks the coach chat to take the focus, then tries its composer while the panel mounts. */
export function focusChatComposer(): Promise<boolean> {
    window.dispatchEvent(new Event(FOCUS_CHAT_EVENT));
    return new Promise((resolve) => {
        let tries = 0;
        const attempt = () => {
            tries += 1;
            if (focusComposerOnce()) resolve(true);
            else if (tries >= COMPOSER_TRIES) resolve(false);
            else window.setTimeout(attempt, COMPOSER_RETRY_MS);
        };
        attempt();
    });
}

/** Puts the keys where the open view expects them; true when an element took the focus. */
export function focusActivePanel(): boolean {
    const panel = shownPanel(useUiStore.getState());
    if (panel === 'chat') return focusComposerOnce();
    if ((panel === 'category' || panel === 'tools') && focusElement(SEARCH_SELECTOR)) return true;
    if (focusFirstField()) return true;
    return focusElement(KEY_SINK_SELECTOR);
}

/** Raises and focuses the window; without the native routine, through the window service. */
export async function stealFocus(): Promise<void> {
    try {
        await invokeWindowStealFocus();
    } catch {
        await showOwnWindow().catch(noop);
        await unminimizeOwnWindow().catch(noop);
        await focusOwnWindow().catch(noop);
    }
}

/** Opens a panel and moves the keys into it once the window is the key window. */
export function openPanelWithFocus(panel: Exclude<PanelId, 'none'>): void {
    useUiStore.getState().openPanel(panel);
    if (panel === 'chat') void focusChatComposer();
    void stealFocus().then(() => {
        window.setTimeout(() => focusActivePanel(), PANEL_FOCUS_DELAY_MS);
    });
}
