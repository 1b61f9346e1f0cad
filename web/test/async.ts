import { act } from '@testing-library/react';
import { vi } from 'vitest';

/** Runs the fake timers `ms` ahead (0: what is due now) with React's updates applied. */
export function advance(ms = 0): Promise<void> {
    return act(async () => {
        await vi.advanceTimersByTimeAsync(ms);
    });
}

/** An answer still on its way: the test settles it by hand. */
export function heldAnswer<T = unknown>(): { promise: Promise<T>; release(value: T): void } {
    let release!: (value: T) => void;
    const promise = new Promise<T>((resolve) => (release = resolve));
    return { promise, release };
}

/**
 * Idle periods come as zero-delay timers, so the fake timers run the work a page leaves for
 * them. Undo with `vi.unstubAllGlobals()` once the drawing is unmounted: its cleanups cancel them.
 */
export function idleAsTimers(): void {
    vi.stubGlobal('requestIdleCallback', (run: () => void) => window.setTimeout(run, 0));
    vi.stubGlobal('cancelIdleCallback', (id: number) => window.clearTimeout(id));
}
