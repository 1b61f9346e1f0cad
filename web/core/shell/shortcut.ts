import { invokeCommand } from '../invoke';
import { listenShell } from './events';

export async function isShortcutRegistered(shortcut: string): Promise<boolean> {
    const held = await invokeCommand<boolean>('plugin:global-shortcut|is_registered', { shortcut });
    return held === true;
}

export async function registerShortcut(shortcut: string): Promise<void> {
    await invokeCommand('plugin:global-shortcut|register', { shortcut });
}

export async function unregisterShortcut(shortcut: string): Promise<void> {
    await invokeCommand('plugin:global-shortcut|unregister', { shortcut });
}

export interface ShortcutEvent {
    shortcut: string;
    state: string;
}

/** Presses of every combination the page holds; the shortcut is spelled as it was registered. */
export function onShortcutEvent(handler: (event: ShortcutEvent) => void): () => void {
    return listenShell<Partial<ShortcutEvent> | null>('global-shortcut', (payload) => {
        if (payload && typeof payload.shortcut === 'string' && typeof payload.state === 'string') {
            handler({ shortcut: payload.shortcut, state: payload.state });
        }
    });
}
