import { useEffect, useReducer, useState } from 'react';
import { PrimaryButton, SecondaryButton, ToolFrame, ToolRow } from '../kit';
import { formatTimer, initialTimer, isRunning, timerReducer, timerSeconds, untilNextChange, type TimerAction } from './timer';

export default function Timer() {
    const [state, dispatch] = useReducer(timerReducer, initialTimer);
    const [now, setNow] = useState(() => Date.now());
    const act = (type: TimerAction['type']) => {
        const at = Date.now();
        setNow(at);
        dispatch({ type, now: at });
    };
    // Redraws on the turns of the shown second; the value itself comes from the start time, so
    // a late or throttled redraw shows the right value.
    useEffect(() => {
        if (!isRunning(state)) return;
        const redraw = () => setNow(Date.now());
        let every: ReturnType<typeof setInterval> | undefined;
        const first = setTimeout(() => {
            redraw();
            every = setInterval(redraw, 1000);
        }, untilNextChange(state, Date.now()) ?? 1000);
        return () => {
            clearTimeout(first);
            clearInterval(every);
        };
    }, [state]);
    return (
        <ToolFrame>
            <p
                role="timer"
                aria-label={state.mode === 'countdown' ? '倒计时' : '计时'}
                className="m-0 py-6 text-center font-zemlo-mono text-5xl font-semibold tabular-nums"
            >
                {formatTimer(timerSeconds(state, now))}
            </p>
            <ToolRow className="justify-center">
                <PrimaryButton onClick={() => act('toggle')}>{isRunning(state) ? '暂停' : '开始'}</PrimaryButton>
                <SecondaryButton onClick={() => act('reset')}>重置</SecondaryButton>
                <SecondaryButton onClick={() => act('switch')}>
                    {state.mode === 'countdown' ? '换成计时' : '换成倒计时'}
                </SecondaryButton>
            </ToolRow>
        </ToolFrame>
    );
}
