import { useCallback, useEffect, useRef, useState, type PointerEvent } from 'react';
import { invokeStartVoiceInput } from '../../core/commands/startVoiceInput';
import { invokeStopVoiceInput } from '../../core/commands/stopVoiceInput';
import { text as spoken } from './chatSession';

export interface PushToTalkOptions {
    /** The panel shows; when it closes a recording stops. */
    active: boolean;
    /** A turn is pending: no recording starts. */
    blocked: boolean;
    /** The recognised text of a released recording, trimmed and not empty. */
    onHeard(text: string): void;
}

export interface PushToTalk {
    listening: boolean;
    /** Handlers of the microphone button. */
    button: {
        onPointerDown(event: PointerEvent<HTMLButtonElement>): void;
        onPointerUp(): void;
        onPointerLeave(): void;
        onContextMenu(event: { preventDefault(): void }): void;
    };
}

/**
 * Dictation while the microphone button is held. A recording also stops when the panel closes
 * or the page is hidden, where no release ever reaches the button; what it heard then is dropped.
 */
export function usePushToTalk({ active, blocked, onHeard }: PushToTalkOptions): PushToTalk {
    const [listening, setListening] = useState(false);
    const recording = useRef(false);
    const heard = useRef(onHeard);
    heard.current = onHeard;

    const stop = useCallback((deliver: boolean) => {
        if (!recording.current) return;
        recording.current = false;
        setListening(false);
        invokeStopVoiceInput().then(
            (said) => {
                const text = spoken(said);
                if (deliver && text !== '') heard.current(text);
            },
            () => undefined,
        );
    }, []);

    useEffect(() => {
        if (!active) stop(false);
    }, [active, stop]);

    useEffect(() => {
        const onVisibility = () => {
            if (document.visibilityState === 'hidden') stop(false);
        };
        document.addEventListener('visibilitychange', onVisibility);
        return () => {
            document.removeEventListener('visibilitychange', onVisibility);
            stop(false);
        };
    }, [stop]);

    const onPointerDown = (event: PointerEvent<HTMLButtonElement>) => {
        if (event.button !== 0 || recording.current || blocked || !active) return;
        event.preventDefault();
        recording.current = true;
        setListening(true);
        invokeStartVoiceInput().catch(() => {
            recording.current = false;
            setListening(false);
        });
    };

    return {
        listening,
        button: {
            onPointerDown,
            onPointerUp: () => stop(true),
            onPointerLeave: () => stop(true),
            onContextMenu: (event) => event.preventDefault(),
        },
    };
}
