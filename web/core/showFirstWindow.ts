import { invokeWindowReadyShow } from './commands/windowReadyShow';
import { showOwnWindow } from './shell/window';

// A document whose window is still hidden gets no animation frames in every webview (WebKitGTK
// suspends them until the window maps), so a frame wait there would hold the bar back until the
// native fallback shows it. While hidden, a plain task stands in for the frame.
// A window staged unseen before its first show gets frames at the usual pace once WebKit has a
// frame to give; the first one can take seconds (shaders compiled on a first run), and asking to be
// shown before it would reveal an empty window. Frames that never come are waited for, both together,
// only until shortly before the native side's own five-second fallback.
const FRAME_WAIT_MS = 4000;

function nextFrame(callback: () => void, deadline: number): () => void {
    if (document.visibilityState === 'hidden') {
        const t = window.setTimeout(callback, 0);
        return () => window.clearTimeout(t);
    }
    let f = 0;
    let t = 0;
    const cancel = () => {
        cancelAnimationFrame(f);
        window.clearTimeout(t);
    };
    const once = () => {
        cancel();
        callback();
    };
    f = requestAnimationFrame(once);
    t = window.setTimeout(once, Math.max(0, deadline - performance.now()));
    return cancel;
}

// The native side places and shows the window; asking only after two frames and a task
// means the first render has been painted, so the window never appears empty. The page file's own
// small script may have asked already, for the bar's markup painted before this code ran.
// `afterPaint` runs right after the request: work that would delay the first frame waits for it.
// Returns a cancel function for the effect that starts it.
export function showFirstWindow(afterPaint?: () => void): () => void {
    let cancelled = false;
    let cancelStep: () => void = () => undefined;
    const deadline = performance.now() + FRAME_WAIT_MS;
    cancelStep = nextFrame(() => {
        cancelStep = nextFrame(() => {
            const timer = window.setTimeout(() => {
                if (cancelled) return;
                window.__zemloFirstShow ??= invokeWindowReadyShow();
                window.__zemloFirstShow
                    .catch(() => showOwnWindow())
                    .catch(() => undefined);
                afterPaint?.();
            }, 0);
            cancelStep = () => window.clearTimeout(timer);
        }, deadline);
    }, deadline);
    return () => {
        cancelled = true;
        cancelStep();
    };
}
