import { isShortcutRegistered, registerShortcut, unregisterShortcut } from '../shell/shortcut';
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
        } catch {
            if (!released) showToast(shortcutTakenText());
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
