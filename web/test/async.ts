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
