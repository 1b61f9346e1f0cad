import { MessageCircle, Send } from 'lucide-react';
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { FOCUS_CHAT_EVENT, KEY_SINK_SELECTOR } from '../../core/focus/focus';
import { NATIVE_KEY_READY_EVENT } from '../../core/focus/keyWindow';
import { SINK_ENTER_EVENT, SINK_TEXT_EVENT } from '../../core/focus/KeySink';
import { ComingSoon, PlaceholderFrame } from './PlaceholderFrame';

export interface CoachPanelProps {
    initialDraft: string;
    onDraftTaken(): void;
}

function clearKeySink(): void {
    const sink = document.querySelector<HTMLInputElement>(KEY_SINK_SELECTOR);
    if (sink) sink.value = '';
}

export default function CoachPlaceholder({ initialDraft, onDraftTaken }: CoachPanelProps) {
    const [draft, setDraft] = useState(initialDraft);
    const [sent, setSent] = useState<string[]>([]);
    const composer = useRef<HTMLTextAreaElement>(null);
    const taken = useRef(false);

    useEffect(() => {
        if (taken.current) return;
        taken.current = true;
        onDraftTaken();
    }, [onDraftTaken]);

    const send = (text: string) => {
        const content = text.trim();
        if (content === '') return;
        setSent((list) => [...list, content]);
        setDraft('');
    };

    // Keys typed before the composer existed went to the key sink; take them over.
    useEffect(() => {
        const focusComposer = () => composer.current?.focus();
        const onSinkText = (event: Event) => {
            const text = (event as CustomEvent<unknown>).detail;
            if (typeof text === 'string') setDraft(text);
        };
        const onSinkEnter = () => {
            const sink = document.querySelector<HTMLInputElement>(KEY_SINK_SELECTOR);
            send(sink?.value ?? '');
            clearKeySink();
        };
        if (document.activeElement === document.querySelector(KEY_SINK_SELECTOR)) {
            const pending = document.querySelector<HTMLInputElement>(KEY_SINK_SELECTOR)?.value;
            if (pending) setDraft(pending);
            clearKeySink();
            focusComposer();
        }
        window.addEventListener(SINK_TEXT_EVENT, onSinkText);
        window.addEventListener(SINK_ENTER_EVENT, onSinkEnter);
        window.addEventListener(FOCUS_CHAT_EVENT, focusComposer);
        window.addEventListener(NATIVE_KEY_READY_EVENT, focusComposer);
        window.addEventListener('focus', focusComposer);
        return () => {
            window.removeEventListener(SINK_TEXT_EVENT, onSinkText);
            window.removeEventListener(SINK_ENTER_EVENT, onSinkEnter);
            window.removeEventListener(FOCUS_CHAT_EVENT, focusComposer);
            window.removeEventListener(NATIVE_KEY_READY_EVENT, focusComposer);
            window.removeEventListener('focus', focusComposer);
        };
    }, []);

    const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
        if (event.key !== 'Enter' || event.shiftKey) return;
        if (event.nativeEvent.isComposing || event.keyCode === 229) return;
        event.preventDefault();
        send(draft);
    };

    const footer = (
        <div className="flex items-end gap-2 border-t border-(--color-zemlo-memo-hairline) px-3 py-2.5">
            <textarea
                ref={composer}
                data-zemlo-chat-composer="panel"
                data-zemlo-first-field=""
                value={draft}
                onChange={(event) => setDraft(event.currentTarget.value)}
                onKeyDown={onKeyDown}
                rows={1}
                placeholder="说说你今天想做成什么"
                aria-label="给教练发消息"
                className="zemlo-field max-h-28 min-h-9 flex-1 resize-none py-2 leading-5"
            />
            <button
                type="button"
                aria-label="发送"
                onClick={() => send(draft)}
                disabled={draft.trim() === ''}
                className="zemlo-btn zemlo-btn-primary size-9 shrink-0 p-0"
            >
                <Send size={15} strokeWidth={2.2} aria-hidden="true" />
            </button>
        </div>
    );

    return (
        <PlaceholderFrame
            label="教练对话"
            title="教练对话"
            subtitle="AI 教练陪你把事做成"
            icon={<MessageCircle size={16} strokeWidth={2.2} aria-hidden="true" />}
            footer={footer}
        >
            <div className="flex flex-col gap-2 pb-3">
                {sent.map((text, index) => (
                    <p
                        key={index}
                        className="zemlo-break-text max-w-[85%] self-end rounded-2xl rounded-br-md bg-(--zemlo-primary) px-3 py-2 text-zemlo-b1 text-(--zemlo-on-primary)"
                    >
                        {text}
                    </p>
                ))}
            </div>
            <ComingSoon>教练对话即将上线，到时会在这里回复你。</ComingSoon>
        </PlaceholderFrame>
    );
}
