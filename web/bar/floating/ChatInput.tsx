import { MessageCircle } from 'lucide-react';
import { useState, type FormEvent, type KeyboardEvent } from 'react';
import { shownPanel, useUiStore } from '../../core/stores/uiStore';
import { floatBar, togglePanelFromBar } from './floatBar';
import { Tooltip } from './Tooltip';

/**
 * Hands typed text to the coach chat; an open chat starts afresh with it. The chat opens ahead of
 * the bar's float, as from the bar's buttons: its window sizing goes out first.
 */
export function submitChatText(text: string): void {
    if (text.trim() === '') return;
    const ui = useUiStore.getState();
    ui.setChatDraft(text);
    if (shownPanel(ui) !== 'chat') {
        ui.openPanel('chat');
    } else {
        ui.closePanels();
        window.setTimeout(() => {
            const later = useUiStore.getState();
            later.setChatDraft(text);
            later.openPanel('chat');
        }, 0);
    }
    floatBar();
}

export function ChatInput() {
    const [value, setValue] = useState('');
    const [focused, setFocused] = useState(false);
    const chatOpen = useUiStore((s) => shownPanel(s) === 'chat');

    const submit = () => {
        const text = value;
        setValue('');
        submitChatText(text);
    };
    const onSubmit = (event: FormEvent) => {
        event.preventDefault();
        submit();
    };
    const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
        if (event.key !== 'Enter' || event.nativeEvent.isComposing || event.keyCode === 229) return;
        event.preventDefault();
        submit();
    };
    const toggleChat = () => togglePanelFromBar('chat');

    return (
        <form
            data-no-drag=""
            onSubmit={onSubmit}
            className="relative flex h-9 max-w-[169px] min-w-0 flex-1 items-center rounded-full bg-(--zemlo-bar-inset-bg) shadow-(--zemlo-bar-inset-shadow)"
        >
            <Tooltip label="与我对话" suppressed={focused} className="min-w-0 flex-1">
                <input
                    data-component="INP-CHAT"
                    value={value}
                    onChange={(event) => setValue(event.currentTarget.value)}
                    onKeyDown={onKeyDown}
                    onFocus={() => setFocused(true)}
                    onBlur={() => setFocused(false)}
                    placeholder="与我对话"
                    aria-label="与我对话，输入后回车发送"
                    autoComplete="off"
                    spellCheck={false}
                    className="h-9 w-full min-w-0 border-0 bg-transparent pr-1 pl-3.5 text-[13px] text-(--zemlo-bar-fg) outline-none placeholder:text-(--zemlo-bar-muted)"
                />
            </Tooltip>
            <Tooltip label="与我对话">
                <button
                    type="button"
                    data-component="ICO-CHAT"
                    aria-label="与我对话"
                    aria-pressed={chatOpen}
                    onClick={toggleChat}
                    className={`zemlo-bar-button mr-0.5 flex size-8 items-center justify-center rounded-full border-0 bg-transparent p-0 ${
                        chatOpen ? 'text-(--zemlo-primary)' : 'text-(--zemlo-bar-fg)'
                    }`}
                >
                    <MessageCircle size={20} strokeWidth={2} aria-hidden="true" />
                </button>
            </Tooltip>
        </form>
    );
}
