// The countdown / count-up timer as a pure state: the view ticks it once a second.
export type TimerMode = 'countdown' | 'countup';

export interface TimerState {
    mode: TimerMode;
    /** Seconds shown. */
    seconds: number;
    running: boolean;
}

export const COUNTDOWN_START = 60;

export const startOf = (mode: TimerMode) => (mode === 'countdown' ? COUNTDOWN_START : 0);

export const initialTimer: TimerState = { mode: 'countdown', seconds: COUNTDOWN_START, running: false };

export type TimerAction = 'tick' | 'toggle' | 'reset' | 'switch';

export function timerReducer(state: TimerState, action: TimerAction): TimerState {
    switch (action) {
        case 'tick':
            if (!state.running) return state;
            // a countdown holds at zero while still running
            if (state.mode === 'countdown') return state.seconds === 0 ? state : { ...state, seconds: state.seconds - 1 };
            return { ...state, seconds: state.seconds + 1 };
        case 'toggle':
            return { ...state, running: !state.running };
        case 'reset':
            return { ...state, seconds: startOf(state.mode), running: false };
        case 'switch': {
            const mode = state.mode === 'countdown' ? 'countup' : 'countdown';
            return { mode, seconds: startOf(mode), running: false };
        }
    }
}

/** MM:SS, the minutes with at least two digits. */
export function formatTimer(seconds: number): string {
    return `${String(Math.floor(seconds / 60)).padStart(2, '0')}:${String(seconds % 60).padStart(2, '0')}`;
}
