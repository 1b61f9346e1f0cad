import {
    Activity,
    createContext,
    createElement,
    lazy,
    useContext,
    useEffect,
    useState,
    type ComponentType,
    type LazyExoticComponent,
    type ReactElement,
    type ReactNode,
} from 'react';
import { createRoot } from 'react-dom/client';

const REHEARSAL_POLL_MS = 50;
const REHEARSAL_WAIT_MS = 5_000;
// Where a page draws no frames, the longest an idle load waits for one.
const IDLE_FALLBACK_MS = 200;

/** Code loaded on first use, or ahead of it through `preload`. */
export interface Loadable<T> {
    /** Starts the load once; later calls share it. After a failure the next call tries again. */
    preload(): Promise<T>;
    /** The loaded value, or null while it is not there. */
    current(): T | null;
}

export function loadable<T>(load: () => Promise<T>): Loadable<T> {
    let loaded: { value: T } | null = null;
    let pending: Promise<T> | null = null;
    return {
        preload() {
            if (pending === null) {
                const attempt = load().then(
                    (value) => {
                        loaded = { value };
                        return value;
                    },
                    (error: unknown) => {
                        pending = null;
                        throw error;
                    },
                );
                // Whoever waits sees the failure; a load ahead of use fails quietly.
                attempt.catch(() => undefined);
                pending = attempt;
            }
            return pending;
        },
        current: () => (loaded === null ? null : loaded.value),
    };
}

/**
 * The loaded value, or null until it is there, when the component draws again. It never
 * suspends: React holds back the reveal of a suspended boundary's content for a while after
 * its fallback showed, which a panel opening on a click must not wait for. A failed load is
 * thrown to the nearest error boundary.
 */
export function useLoadable<T>(code: Loadable<T>): T | null {
    const [failure, setFailure] = useState<{ error: unknown } | null>(null);
    const [, setArrived] = useState(0);
    const value = code.current();
    const missing = value === null;
    // Started while drawing, not a frame later from the effect.
    if (missing) void code.preload();
    useEffect(() => {
        if (!missing) return undefined;
        // It may have come between the drawing and this effect: draw again, or the fallback stays.
        if (code.current() !== null) {
            setArrived((n) => n + 1);
            return undefined;
        }
        let live = true;
        code.preload().then(
            () => live && setArrived((n) => n + 1),
            (error: unknown) => live && setFailure({ error }),
        );
        return () => {
            live = false;
        };
    }, [code, missing]);
    if (failure !== null) throw failure.error;
    return value;
}

/**
 * A lazy component that can be loaded ahead of its first draw. Once its module is there it
 * draws at once; before that it suspends like any lazy component, so draw it inside `Loaded`
 * to show a fallback without suspending.
 */
export type Preloadable<P> = LazyExoticComponent<ComponentType<P>> & Loadable<ComponentType<P>>;

export function preloadable<P extends object>(
    load: () => Promise<{ default: ComponentType<P> }>,
): Preloadable<P> {
    const code = loadable(() => load().then((module) => module.default));
    const Component = lazy(() => {
        const loaded = code.current();
        if (loaded === null) return code.preload().then((component) => ({ default: component }));
        // Answered in the same call, so React takes the component without suspending.
        const ready: PromiseLike<{ default: ComponentType<P> }> = {
            then: (onLoaded) => (onLoaded ? onLoaded({ default: loaded }) : undefined) as never,
        };
        return ready as Promise<{ default: ComponentType<P> }>;
    });
    return Object.assign(Component, { preload: code.preload, current: code.current });
}

interface LoadedProps {
    code: Loadable<unknown>;
    fallback?: ReactNode;
    children: ReactNode;
}

/** Draws `children` once `code` has loaded and `fallback` until then. */
export function Loaded({ code, fallback = null, children }: LoadedProps): ReactNode {
    return useLoadable(code) === null ? fallback : children;
}

/**
 * Runs `run` in the page's next idle period, so it competes with no drawing and no input.
 * Returns the cancel.
 */
export function whenIdle(run: () => void): () => void {
    if (typeof window.requestIdleCallback === 'function') {
        const id = window.requestIdleCallback(run);
        return () => window.cancelIdleCallback(id);
    }
    // No idle callbacks (WebKit): right after the next frame is drawn is the longest quiet
    // time a page gets. A page that draws no frames, hidden, still gets a timer.
    let task = 0;
    const start = () => {
        cancel();
        run();
    };
    const frame = window.requestAnimationFrame(() => {
        window.clearTimeout(timer);
        task = window.setTimeout(start, 0);
    });
    const timer = window.setTimeout(start, IDLE_FALLBACK_MS);
    const cancel = () => {
        window.cancelAnimationFrame(frame);
        window.clearTimeout(timer);
        window.clearTimeout(task);
    };
    return cancel;
}

/**
 * Runs the loads one after another, each in an idle period of the page, so none of them
 * competes with drawing or with the user's input. A failed load is skipped.
 */
export function preloadWhenIdle(loads: readonly (() => Promise<unknown>)[]): () => void {
    let stopped = false;
    let cancel = () => {};
    const next = (index: number) => {
        if (stopped || index >= loads.length) return;
        cancel = whenIdle(() => {
            loads[index]!()
                .catch(() => undefined)
                .finally(() => next(index + 1));
        });
    };
    next(0);
    return () => {
        stopped = true;
        cancel();
    };
}

const Rehearsing = createContext(false);

/** Whether the component draws for a rehearsal (see `rehearse`), apart from the page. */
export function useRehearsing(): boolean {
    return useContext(Rehearsing);
}

/** Marks what it holds as drawn for a rehearsal, for `useRehearsing`. */
export function Rehearsed({ children }: { children: ReactNode }) {
    return createElement(Rehearsing.Provider, { value: true }, children);
}

export interface RehearsalOptions {
    /**
     * Runs the drawing's effects as well, so their code is ready too. Only for a drawing whose
     * effects change nothing outside it while `useRehearsing()` holds: no store write, no
     * command, no focus, no key of the page.
     */
    effects?: boolean;
}

/**
 * Draws `element` once, apart from the page, then drops the drawing. Its code runs for the
 * first time then, so its first real draw costs what a later one does. Unless asked for, it is
 * drawn hidden and takes no effect: no effect of a component runs. A lifeless copy of the
 * drawing is laid out out of sight for a moment, so the fonts and styles it uses are ready as well.
 */
export function rehearse(
    element: ReactElement,
    size: { width: number; height: number },
    { effects = false }: RehearsalOptions = {},
): Promise<void> {
    const host = document.createElement('div');
    const root = createRoot(host);
    const drawing = effects ? element : createElement(Activity, { mode: 'hidden', children: element });
    root.render(createElement(Rehearsing.Provider, { value: true }, drawing));
    return new Promise((resolve) => {
        let waited = 0;
        const check = () => {
            if (host.childElementCount === 0 && waited < REHEARSAL_WAIT_MS) {
                waited += REHEARSAL_POLL_MS;
                window.setTimeout(check, REHEARSAL_POLL_MS);
                return;
            }
            layOutCopy(host, size);
            root.unmount();
            resolve();
        };
        window.setTimeout(check, REHEARSAL_POLL_MS);
    });
}

function layOutCopy(host: HTMLElement, size: { width: number; height: number }): void {
    const stage = document.createElement('div');
    stage.setAttribute('aria-hidden', 'true');
    stage.inert = true;
    stage.style.cssText = `position:fixed;left:-${size.width + 100}px;top:0;width:${size.width}px;height:${size.height}px;visibility:hidden;pointer-events:none;overflow:hidden`;
    for (const node of Array.from(host.childNodes)) {
        const copy = node.cloneNode(true);
        if (copy instanceof HTMLElement) copy.style.removeProperty('display');
        stage.append(copy);
    }
    document.body.append(stage);
    void stage.offsetHeight;
    stage.remove();
}
