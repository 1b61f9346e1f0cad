// Whether the bar is the key (focused) window. The native side writes the global from its
// foreground script; the page writes it from the shell's focus events.
declare global {
    interface Window {
        __zemloKeyWindow?: boolean;
    }
}

export const FOREGROUND_EVENT = 'zemlo-foreground';
export const NATIVE_KEY_READY_EVENT = 'zemlo-native-key-ready';

export function setKeyWindow(focused: boolean): void {
    window.__zemloKeyWindow = focused;
}

export function isKeyWindow(): boolean {
    const flag = window.__zemloKeyWindow;
    return typeof flag === 'boolean' ? flag : document.hasFocus();
}
