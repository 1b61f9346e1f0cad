import { FOCUS_CHAT_EVENT } from '../../core/focus/focus';
import { NATIVE_KEY_READY_EVENT } from '../../core/focus/keyWindow';

const EVENTS = [FOCUS_CHAT_EVENT, 'focus', NATIVE_KEY_READY_EVENT];

/** Calls back on every request to focus the chat composer; returns the unsubscribe. */
export function subscribeChatFocus(callback: () => void): () => void {
    const handler = () => callback();
    for (const event of EVENTS) window.addEventListener(event, handler);
    return () => {
        for (const event of EVENTS) window.removeEventListener(event, handler);
    };
}
