import { invokeWindowIsForeground } from '../commands/windowIsForeground';
import { invokeWindowRest } from '../commands/windowRest';
import { onWindowFocusChanged } from '../shell/window';
import { FOREGROUND_EVENT, setKeyWindow } from './keyWindow';

export const REST_CHECK_MS = 280;

/**
 * Keeps the key-window flag current. Outside Windows the page also sends the bar back to the
 * rest stack shortly after it lost the focus (on Windows the native side does that itself).
 * Returns the function that stops tracking.
 */
export function trackKeyWindow(userAgent: string = navigator.userAgent): () => void {
    let stopped = false;
    let restTimer: number | undefined;
    const demotesItself = /Windows/.test(userAgent);

    invokeWindowIsForeground().then(
        (focused) => {
            if (!stopped && typeof focused === 'boolean') setKeyWindow(focused);
        },
        () => undefined,
    );

    const onForeground = (event: Event) => {
        const detail: unknown = (event as CustomEvent<unknown>).detail;
        const focused =
            typeof detail === 'object' && detail !== null
                ? (detail as { focused?: unknown }).focused
                : undefined;
        if (typeof focused === 'boolean') setKeyWindow(focused);
    };
    window.addEventListener(FOREGROUND_EVENT, onForeground);

    const stopFocus = onWindowFocusChanged((focused) => {
        setKeyWindow(focused);
        window.clearTimeout(restTimer);
        restTimer = undefined;
        if (focused || demotesItself) return;
        restTimer = window.setTimeout(() => {
            restTimer = undefined;
            invokeWindowIsForeground()
                .then((still) => (still === false ? invokeWindowRest() : undefined))
                .catch(() => undefined);
        }, REST_CHECK_MS);
    });

    return () => {
        stopped = true;
        window.clearTimeout(restTimer);
        window.removeEventListener(FOREGROUND_EVENT, onForeground);
        stopFocus();
    };
}
