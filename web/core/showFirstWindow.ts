import { invokeWindowReadyShow } from './commands/windowReadyShow';
import { showOwnWindow } from './window';

// The native side places and shows the window; asking only after two frames and a task
// means the first render has been painted, so the window never appears empty.
// Returns a cancel function for the effect that starts it.
export function showFirstWindow(): () => void {
    let cancelled = false;
    let frame = 0;
    let timer = 0;
    frame = requestAnimationFrame(() => {
        frame = requestAnimationFrame(() => {
            frame = 0;
            timer = window.setTimeout(() => {
                timer = 0;
                if (cancelled) return;
                invokeWindowReadyShow()
                    .catch(() => showOwnWindow())
                    .catch(() => undefined);
            }, 0);
        });
    });
    return () => {
        cancelled = true;
        if (frame) cancelAnimationFrame(frame);
        if (timer) window.clearTimeout(timer);
    };
}
