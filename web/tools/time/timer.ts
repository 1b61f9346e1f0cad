// The countdown / count-up timer as a pure state. The shown value is computed from the time the
// timer last started, so it neither drifts nor stops while the page's timers are throttled;
// the view only redraws.
export type TimerMode = 'countdown' | 'countup';

export interface TimerState {
    mode: TimerMode;
    /** Milliseconds run before the current start. */
    elapsed: number;
    /** When the timer last started (epoch milliseconds), or null while stopped. */
    since: number | null;
}

export const COUNTDOWN_START = 60;

export const startOf = (mode: TimerMode) => (mode === 'countdown' ? COUNTDOWN_START : 0);

export const initialTimer: TimerState = { mode: 'countdown', elapsed: 0, since: null };

export type TimerAction = { type: 'toggle' | 'reset' | 'switch'; now: number };

export const isRunning = (state: TimerState) => state.since !== null;

const runFor = (state: TimerState, now: number) => state.elapsed + (state.since === null ? 0 : Math.max(0, now - state.since));

/** Seconds shown at `now`: a countdown holds at zero while still running. */
export function timerSeconds(state: TimerState, now: number): number {
    const seconds = Math.floor(runFor(state, now) / 1000);
    return state.mode === 'countdown' ? Math.max(0, COUNTDOWN_START - seconds) : seconds;
}

/** Milliseconds from `now` until the shown value next changes, or null when it will not. */
export function untilNextChange(state: TimerState, now: number): number | null {
    if (state.since === null || (state.mode === 'countdown' && timerSeconds(state, now) === 0)) return null;
    return 1000 - (runFor(state, now) % 1000);
}

export function timerReducer(state: TimerState, { type, now }: TimerAction): TimerState {
    switch (type) {
        case 'toggle':
            return state.since === null
                ? { ...state, since: now }
                : { ...state, elapsed: runFor(state, now), since: null };
        case 'reset':
            return { mode: state.mode, elapsed: 0, since: null };
        case 'switch':
            return { mode: state.mode === 'countdown' ? 'countup' : 'countdown', elapsed: 0, since: null };
    }
}

/** MM:SS, the minutes with at least two digits. */
export function formatTimer(seconds: number): string {
    return `${String(Math.floor(seconds / 60)).padStart(2, '0')}:${String(seconds % 60).padStart(2, '0')}`;
}
