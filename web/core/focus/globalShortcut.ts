import { isShortcutRegistered, registerShortcut, unregisterShortcut } from '../shell/shortcut';
import { readJson, writeJson } from '../storage';
import { showToast } from '../stores/toastStore';
import { useUiStore } from '../stores/uiStore';
import { focusActivePanel, focusChatComposer, stealFocus } from './focus';
import { DEFAULT_TOGGLE_BAR } from './hotkeyStore';
import { isSomethingOpen } from './openState';

export function shortcutTakenText(userAgent: string = navigator.userAgent): string {
    const combination = /Mac|iPhone|iPad/.test(userAgent) ? 'Option+Space' : 'Alt+Space';
    return `${combination} 已被占用，换一个快捷键后再试`;
}

export function effectiveShortcut(toggleBar: string): string {
    return toggleBar.trim() === '' ? DEFAULT_TOGGLE_BAR : toggleBar;
}

// The combinations whose toast this profile has shown: a desktop that holds one holds it at every
// launch, and the toast would greet every start.
export const TAKEN_SHOWN_KEY = 'zemlo-shortcut-taken-shown';

function takenShown(): string[] {
    const stored = readJson(TAKEN_SHOWN_KEY);
    return Array.isArray(stored) ? stored.filter((c): c is string => typeof c === 'string') : [];
}

/** Whether the toast for this taken combination is still to be shown; remembers that it was. */
function firstTimeTaken(shortcut: string): boolean {
    const shown = takenShown();
    if (shown.includes(shortcut)) return false;
    writeJson(TAKEN_SHOWN_KEY, [...shown, shortcut]);
    return true;
}

/** A combination that works again is announced again the next time it is taken. */
function forgetTaken(shortcut: string): void {
    const shown = takenShown();
    if (shown.includes(shortcut)) writeJson(TAKEN_SHOWN_KEY, shown.filter((c) => c !== shortcut));
}

// Registrations and releases run one after another: a release queued by a tear-down must not
// overtake the registration it undoes (the shell would then keep a grab nobody owns).
let chain: Promise<void> = Promise.resolve();

function enqueue(step: () => Promise<void>): Promise<void> {
    chain = chain.then(step, step);
    return chain;
}

export interface ShortcutRegistration {
    readonly shortcut: string;
    /** Releases the combination; a failure after this shows nothing. */
    release(): Promise<void>;
    /** Settles when the registration attempt has finished. */
    readonly ready: Promise<void>;
}

/** Takes the combination from the shell, replacing an earlier grab of the page's own. */
export function registerGlobalShortcut(toggleBar: string): ShortcutRegistration {
    const shortcut = effectiveShortcut(toggleBar);
    let released = false;
    const ready = enqueue(async () => {
        if (released) return;
        try {
            if (await isShortcutRegistered(shortcut)) await unregisterShortcut(shortcut);
            await registerShortcut(shortcut);
            forgetTaken(shortcut);
        } catch {
            if (!released && firstTimeTaken(shortcut)) showToast(shortcutTakenText());
        }
    });
    return {
        shortcut,
        ready,
        release() {
            released = true;
            return enqueue(() => unregisterShortcut(shortcut).catch(() => undefined));
        },
    };
}

/** What a press of the global shortcut does. */
export async function runShortcutAction(): Promise<void> {
    await stealFocus();
    if (isSomethingOpen()) {
        focusActivePanel();
        return;
    }
    useUiStore.getState().openPanel('chat');
    await focusChatComposer();
}
