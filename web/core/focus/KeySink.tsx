import type { ChangeEvent, KeyboardEvent } from 'react';
import { shownPanel, useUiStore } from '../stores/uiStore';

export const SINK_TEXT_EVENT = 'zemlo-sink-text';
export const SINK_ENTER_EVENT = 'zemlo-sink-enter';

/**
 * The fallback focus target: keys typed while no field has the focus land here. While the
 * coach chat is open its text is handed on, since the chat's composer may not exist yet.
 */
export function KeySink() {
    const chatOpen = useUiStore((s) => shownPanel(s) === 'chat');

    const onChange = (event: ChangeEvent<HTMLInputElement>) => {
        if (!chatOpen) return;
        window.dispatchEvent(
            new CustomEvent<string>(SINK_TEXT_EVENT, { detail: event.currentTarget.value }),
        );
    };

    const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
        if (!chatOpen || event.key !== 'Enter' || event.shiftKey) return;
        if (event.nativeEvent.isComposing || event.keyCode === 229) return;
        event.preventDefault();
        window.dispatchEvent(new Event(SINK_ENTER_EVENT));
    };

    return (
        <input
            data-zemlo-key-sink=""
            aria-hidden="true"
            tabIndex={-1}
            autoComplete="off"
            onChange={onChange}
            onKeyDown={onKeyDown}
            className="absolute top-2 left-2 m-0 h-px w-px border-0 p-0 opacity-0"
        />
    );
}
