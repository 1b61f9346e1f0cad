import { useEffect, useReducer } from 'react';
import { PrimaryButton, SecondaryButton, ToolFrame, ToolRow } from '../kit';
import { formatTimer, initialTimer, timerReducer } from './timer';

export default function Timer() {
    const [state, dispatch] = useReducer(timerReducer, initialTimer);
    useEffect(() => {
        if (!state.running) return;
        const id = setInterval(() => dispatch('tick'), 1000);
        return () => clearInterval(id);
    }, [state.running]);
    return (
        <ToolFrame>
            <p
                role="timer"
                aria-label={state.mode === 'countdown' ? '倒计时' : '计时'}
                className="m-0 py-6 text-center font-zemlo-mono text-5xl font-semibold tabular-nums"
            >
                {formatTimer(state.seconds)}
            </p>
            <ToolRow className="justify-center">
                <PrimaryButton onClick={() => dispatch('toggle')}>{state.running ? '暂停' : '开始'}</PrimaryButton>
                <SecondaryButton onClick={() => dispatch('reset')}>重置</SecondaryButton>
                <SecondaryButton onClick={() => dispatch('switch')}>
                    {state.mode === 'countdown' ? '换成计时' : '换成倒计时'}
                </SecondaryButton>
            </ToolRow>
        </ToolFrame>
    );
}
