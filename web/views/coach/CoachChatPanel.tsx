import { Mic, Send } from 'lucide-react';
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type FormEvent, type KeyboardEvent } from 'react';
import { invokeChatWithAi } from '../../core/commands/chatWithAi';
import { KEY_SINK_SELECTOR, PANEL_FOCUS_DELAY_MS } from '../../core/focus/focus';
import { SINK_ENTER_EVENT, SINK_TEXT_EVENT } from '../../core/focus/KeySink';
import { useAuthStore } from '../../core/stores/authStore';
import { shownPanel, useUiStore } from '../../core/stores/uiStore';
import { panelColorStyle, usePanelColor } from '../../core/theme/usePanelColor';
import { PanelFrame } from '../panel/PanelFrame';
import { PanelHeader } from '../panel/PanelHeader';
import { ChatBubble, questionBefore } from './ChatBubble';
import { text } from './chatSession';
import { saveConversation, useConversationStore } from './conversationStore';
import { EmptyOpening, type Opening } from './EmptyOpening';
import { useChatSounds } from './sounds';
import { subscribeChatFocus } from './subscribeChatFocus';
import { usePushToTalk } from './usePushToTalk';

export { prepareChatSounds } from './sounds';

export const COMPOSER_MIN_PX = 24;
export const COMPOSER_MAX_PX = 96;

export interface CoachChatPanelProps {
    initialDraft: string;
    onInitialDraftConsumed(): void;
}

function keySink(): HTMLInputElement | null {
    return document.querySelector<HTMLInputElement>(KEY_SINK_SELECTOR);
}

const conversation = () => useConversationStore.getState();

/** The opening insight: once per panel life, for a signed-in user with an empty chat. */
function useOpeningInsight(uid: string) {
    const [opening, setOpening] = useState<Opening | null>(null);
    // An opening about to be asked for is drawn loading from the first frame: flipping from the
    // greeting a frame later would flash it and draw the panel again in the middle of its entrance.
    const [loading, setLoading] = useState(() => uid !== '' && conversation().conversation.length === 0);
    const asked = useRef(false);

    useEffect(() => {
        if (asked.current) return;
        if (conversation().conversation.length > 0) {
            asked.current = true;
            return;
        }
        if (uid === '') return;
        asked.current = true;
        setLoading(true);
        invokeChatWithAi({ action: 'openingInsight', uid, lastScene: conversation().lastScene })
            .then((answer) => {
                conversation().noteScene(answer?.scene);
                const insight = text(answer?.insight);
                const question = text(answer?.question);
                if (insight !== '' || question !== '') setOpening({ insight, question });
            })
            .catch(() => undefined)
            .finally(() => setLoading(false));
    }, [uid]);

    // After "清空对话" the next insight is asked when the panel opens again or the user changes.
    const reset = useCallback(() => {
        setOpening(null);
        asked.current = false;
    }, []);

    return { opening, loading, reset };
}

/** Sends "endSession" once when the panel stops being the open one, or leaves the screen. */
function useEndSessionOnClose(active: boolean) {
    const ended = useRef(false);
    const end = useCallback(() => {
        if (ended.current) return;
        ended.current = true;
        conversation().endSession();
        saveConversation();
    }, []);
    useEffect(() => {
        if (!active) end();
    }, [active, end]);
    useEffect(() => end, [end]);
}

export default function CoachChatPanel({ initialDraft, onInitialDraftConsumed }: CoachChatPanelProps) {
    const color = usePanelColor('chat');
    const uid = useAuthStore((state) => state.user?.uid ?? '').trim();
    const active = useUiStore((state) => shownPanel(state) === 'chat');
    useChatSounds();
    // The conversation lives in its store, so a reply that arrives while the panel is closed is
    // there when it opens again; opening reads the stored copy before the first render.
    useState(() => conversation().open());
    const entries = useConversationStore((state) => state.conversation);
    const pending = useConversationStore((state) => state.pending);
    const [draft, setDraft] = useState('');
    const insight = useOpeningInsight(uid);
    useEndSessionOnClose(active);

    const frame = useRef<HTMLElement>(null);
    const composer = useRef<HTMLTextAreaElement>(null);
    const draftConsumed = useRef(false);

    const send = useCallback((input: string) => {
        if (conversation().send(input)) setDraft('');
    }, []);
    const talk = usePushToTalk({ active, blocked: pending, onHeard: send });
    const { listening } = talk;

    useEffect(() => {
        const draftText = initialDraft.trim();
        if (draftText === '' || draftConsumed.current) return;
        draftConsumed.current = true;
        onInitialDraftConsumed();
        send(draftText);
    }, [initialDraft, onInitialDraftConsumed, send]);

    // Focus, and the keys the page's key sink caught while the composer had no focus.
    useEffect(() => {
        const focusComposer = () => composer.current?.focus();
        const sink = keySink();
        if (sink && document.activeElement === sink && sink.value !== '') {
            setDraft(sink.value);
            sink.value = '';
        }
        const timer = setTimeout(focusComposer, PANEL_FOCUS_DELAY_MS);
        const unsubscribe = subscribeChatFocus(focusComposer);
        const onSinkText = (event: Event) => {
            const { detail } = event as CustomEvent<unknown>;
            setDraft(typeof detail === 'string' ? detail : '');
        };
        const onSinkEnter = () => {
            const current = keySink();
            const value = current?.value ?? '';
            if (current) current.value = '';
            setDraft('');
            send(value);
        };
        window.addEventListener(SINK_TEXT_EVENT, onSinkText);
        window.addEventListener(SINK_ENTER_EVENT, onSinkEnter);
        return () => {
            clearTimeout(timer);
            unsubscribe();
            window.removeEventListener(SINK_TEXT_EVENT, onSinkText);
            window.removeEventListener(SINK_ENTER_EVENT, onSinkEnter);
        };
    }, [send]);

    // Measuring lays out the whole chat; an empty composer is one line without it, and a sent
    // message empties the composer in the same render that appends the question.
    useLayoutEffect(() => {
        const box = composer.current;
        if (!box) return;
        box.style.height = '';
        if (draft === '') return;
        box.style.height = 'auto';
        box.style.height = `${Math.max(COMPOSER_MIN_PX, Math.min(box.scrollHeight, COMPOSER_MAX_PX))}px`;
    }, [draft]);

    // Once per frame: the question and a quick reply land in one frame, and each scroll reads the
    // layout of the whole chat.
    useEffect(() => {
        const scroller = frame.current?.querySelector<HTMLElement>('.zemlo-panel-scroll');
        if (!scroller) return;
        const id = requestAnimationFrame(() => {
            scroller.scrollTop = scroller.scrollHeight;
        });
        return () => cancelAnimationFrame(id);
    }, [entries, pending]);

    const clear = () => {
        conversation().clear();
        setDraft('');
        insight.reset();
    };

    const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
        if (event.key !== 'Enter' || event.shiftKey) return;
        if (event.nativeEvent.isComposing || event.keyCode === 229) return;
        event.preventDefault();
        send(draft);
    };

    const onSubmit = (event: FormEvent) => {
        event.preventDefault();
        send(draft);
    };

    const closePanel = () => useUiStore.getState().closePanels();
    const empty = entries.length === 0 && !pending;

    const header = (
        <PanelHeader
            title="与我对话"
            subtitle="教练 · 敢挑战 · 基于你的目标"
            bordered
            trailing={
                <button type="button" className="zemlo-btn zemlo-btn-text px-2 py-1 text-zemlo-t4" onClick={clear}>
                    清空对话
                </button>
            }
            onClose={closePanel}
            closeAriaLabel="关闭对话"
        />
    );

    const footer = (
        <form onSubmit={onSubmit} className="flex items-end gap-2 border-t border-(--color-zemlo-memo-hairline) px-3 py-2.5">
            <div className="relative flex-1">
                <textarea
                    ref={composer}
                    data-zemlo-chat-composer="panel"
                    data-zemlo-first-field=""
                    value={draft}
                    onChange={(event) => setDraft(event.currentTarget.value)}
                    onKeyDown={onKeyDown}
                    rows={1}
                    disabled={pending || listening}
                    placeholder={listening ? '正在聆听...' : '说决策、目标或忙闲…教练会直接挑战'}
                    aria-label="给教练发消息"
                    className="zemlo-field block max-h-24 min-h-10 w-full resize-none overflow-y-auto py-2 pr-9 leading-5"
                />
                <button
                    type="button"
                    aria-label="按住说话"
                    aria-pressed={listening}
                    disabled={pending}
                    {...talk.button}
                    className={`absolute right-1.5 bottom-1.5 flex size-7 items-center justify-center rounded-full border-0 bg-transparent p-0 ${listening ? 'animate-pulse text-(--zemlo-error)' : 'text-(--color-zemlo-memo-ink-muted)'}`}
                >
                    <Mic size={16} strokeWidth={2.2} aria-hidden="true" />
                </button>
            </div>
            <button
                type="submit"
                aria-label="发送"
                disabled={pending || listening || draft.trim() === ''}
                className="zemlo-btn zemlo-btn-primary size-9 shrink-0 rounded-full p-0"
            >
                <Send size={15} strokeWidth={2.2} aria-hidden="true" />
            </button>
        </form>
    );

    return (
        <PanelFrame
            aria-label="教练对话"
            data-component="coach-chat"
            shellRef={frame}
            style={panelColorStyle(color)}
            header={header}
            footer={footer}
        >
            <div className="flex min-h-[200px] flex-col gap-3 px-4 py-3">
                {empty && (
                    <EmptyOpening
                        loading={insight.loading}
                        opening={insight.opening}
                        signedIn={uid !== ''}
                        onAsk={send}
                    />
                )}
                {entries.map((entry, index) => (
                    <ChatBubble
                        key={index}
                        entry={entry}
                        newest={index === entries.length - 1}
                        userQuestion={entry.role === 'assistant' ? questionBefore(entries, index) : ''}
                        uid={uid}
                    />
                ))}
                {pending && (
                    <p aria-live="polite" className="m-0 self-start rounded-2xl bg-(--zemlo-memo-input-bg) px-3 py-2 text-zemlo-b1 text-(--color-zemlo-memo-ink-muted)">
                        正在思考...
                    </p>
                )}
            </div>
        </PanelFrame>
    );
}

