import { invokeWindowReadyShow } from './commands/windowReadyShow';
import { showOwnWindow } from './shell/window';

// A document whose window is still hidden gets no animation frames in every webview (WebKitGTK
// suspends them until the window maps), so a frame wait there would hold the bar back until the
// native fallback shows it. While hidden, a plain task stands in for the frame.
function nextFrame(callback: () => void): () => void {
    if (document.visibilityState === 'hidden') {
        const t = window.setTimeout(callback, 0);
        return () => window.clearTimeout(t);
    }
    const f = requestAnimationFrame(callback);
    return () => cancelAnimationFrame(f);
}

// The native side places and shows the window; asking only after two frames and a task
// means the first render has been painted, so the window never appears empty. `afterPaint`
// runs right after the request: work that would delay the first frame waits for it.
// Returns a cancel function for the effect that starts it.
export function showFirstWindow(afterPaint?: () => void): () => void {
    let cancelled = false;
    let cancelStep: () => void = () => undefined;
    cancelStep = nextFrame(() => {
        cancelStep = nextFrame(() => {
            const timer = window.setTimeout(() => {
                if (cancelled) return;
                invokeWindowReadyShow()
                    .catch(() => showOwnWindow())
                    .catch(() => undefined);
                afterPaint?.();
            }, 0);
            cancelStep = () => window.clearTimeout(timer);
        });
    });
    return () => {
        cancelled = true;
        cancelStep();
    };
}
