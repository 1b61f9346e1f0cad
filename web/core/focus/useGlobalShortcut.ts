import { useEffect } from 'react';
import { isDesktopShell } from '../invoke';
import { onShortcutEvent } from '../shell/shortcut';
import { focusActivePanel } from './focus';
import { registerGlobalShortcut, runShortcutAction } from './globalShortcut';
import { useHotkeyStore } from './hotkeyStore';
import { useKeyboardRouting } from './keyRouting';
import { NATIVE_KEY_READY_EVENT } from './keyWindow';
import { isSomethingOpen } from './openState';
import { trackKeyWindow } from './trackKeyWindow';

/** The global shortcut, the key-window flag and the key routing, for the page's life. */
export function useGlobalShortcut(): void {
    const toggleBar = useHotkeyStore((s) => s.toggleBar);

    useEffect(() => {
        if (!isDesktopShell()) return;
        const registration = registerGlobalShortcut(toggleBar);
        const stopListening = onShortcutEvent((event) => {
            if (event.shortcut === registration.shortcut && event.state === 'Pressed') {
                void runShortcutAction();
            }
        });
        return () => {
            stopListening();
            void registration.release();
        };
    }, [toggleBar]);

    useEffect(() => (isDesktopShell() ? trackKeyWindow() : undefined), []);

    // The native side has made the webview the key window: put the keys into the open view.
    useEffect(() => {
        const onReady = () => {
            if (isSomethingOpen()) focusActivePanel();
        };
        window.addEventListener(NATIVE_KEY_READY_EVENT, onReady);
        return () => window.removeEventListener(NATIVE_KEY_READY_EVENT, onReady);
    }, []);

    useKeyboardRouting();
}
