import { Mic, Send } from 'lucide-react';
import { motion } from 'motion/react';
import {
    memo,
    useCallback,
    useEffect,
    useLayoutEffect,
    useRef,
    useState,
    type FormEvent,
    type KeyboardEvent,
    type PointerEvent,
} from 'react';
import { invokeChatWithAi } from '../../core/commands/chatWithAi';
import { invokeStartVoiceInput } from '../../core/commands/startVoiceInput';
import { invokeStopVoiceInput } from '../../core/commands/stopVoiceInput';
import { KEY_SINK_SELECTOR, PANEL_FOCUS_DELAY_MS } from '../../core/focus/focus';
import { SINK_ENTER_EVENT, SINK_TEXT_EVENT } from '../../core/focus/KeySink';
import { useAuthStore } from '../../core/stores/authStore';
import { showToast } from '../../core/stores/toastStore';
import { useUiStore } from '../../core/stores/uiStore';
import { panelColorStyle, usePanelColor } from '../../core/theme/usePanelColor';
import { ITEM_SPRING } from '../panel/motion';
import { PanelFrame } from '../panel/PanelFrame';
import { PanelHeader } from '../panel/PanelHeader';
import {
    CHAT_WINDOW,
    chatErrorText,
    readConversation,
    writeConversation,
    type ChatEntry,
} from './chatSession';
import { CoachActions, ACTION_FAILED } from './CoachActions';
import { parseVoiceCommand } from './commands/parseVoiceCommand';
import { runVoiceIntent } from './commands/runVoiceIntent';
import { MarkdownMessage } from './MarkdownMessage';
import { MessageTools } from './MessageTools';
import { useChatSounds } from './sounds';
import { subscribeChatFocus } from './subscribeChatFocus';

export const EMPTY_REPLY = '我没听清重点。你真正要决定的是什么？';
export const COMPOSER_MIN_PX = 24;
export const COMPOSER_MAX_PX = 96;

export interface CoachChatPanelProps {
    initialDraft: string;
    onInitialDraftConsumed(): void;
}

interface Opening {
    insight: string;
    question: string;
}

const text = (value: unknown) => (value === null || value === undefined ? '' : String(value).trim());

function keySink(): HTMLInputElement | null {
    return document.querySelector<HTMLInputElement>(KEY_SINK_SELECTOR);
}

function whenIdle(run: () => void): void {
    if (typeof window.requestIdleCallback === 'function') window.requestIdleCallback(run, { timeout: 2_000 });
    else setTimeout(run, 0);
}

function lastTurns(entries: ChatEntry[]): ChatEntry[] {
    return entries.slice(-CHAT_WINDOW);
}

export default function CoachChatPanel({ initialDraft, onInitialDraftConsumed }: CoachChatPanelProps) {
    const color = usePanelColor('chat');
    const uid = useAuthStore((state) => state.user?.uid ?? '').trim();
    const play = useChatSounds();
    const [conversation, setConversation] = useState<ChatEntry[]>(readConversation);
    const [pending, setPending] = useState(false);
    const [draft, setDraft] = useState('');
    const [listening, setListening] = useState(false);
    const [opening, setOpening] = useState<Opening | null>(null);
    const [openingLoading, setOpeningLoading] = useState(false);

    const frame = useRef<HTMLElement>(null);
    const composer = useRef<HTMLTextAreaElement>(null);
    const live = useRef({
        conversation,
        uid,
        pending: false,
        recording: false,
        lastScene: '',
        insightAsked: false,
        draftConsumed: false,
    });
    live.current.conversation = conversation;
    live.current.uid = uid;

    // The stored copy is written once the frame that shows a change is painted and the page is
    // idle: a long chat's copy takes milliseconds that an arriving reply should not wait behind.
    // Closing the panel or the page writes at once.
    const unsaved = useRef<ChatEntry[] | null>(null);
    const save = useCallback(() => {
        if (unsaved.current === null) return;
        writeConversation(unsaved.current);
        unsaved.current = null;
    }, []);
    const update = useCallback(
        (next: ChatEntry[]) => {
            live.current.conversation = next;
            setConversation(next);
            const scheduled = unsaved.current !== null;
            unsaved.current = next;
            if (!scheduled) requestAnimationFrame(() => whenIdle(save));
        },
        [save],
    );
    useEffect(() => {
        window.addEventListener('pagehide', save);
        return () => {
            window.removeEventListener('pagehide', save);
            save();
        };
    }, [save]);

    const send = useCallback(
        async (input: string) => {
            const message = input.trim();
            const state = live.current;
            if (message === '' || state.pending) return;
            const intent = parseVoiceCommand(message);
            if (intent.type !== 'none') {
                setDraft('');
                play('send');
                try {
                    const result = await runVoiceIntent(intent, state.uid || null);
                    if (result.toast) showToast(result.toast);
                    play(result.ok ? 'reply' : 'error');
                } catch {
                    showToast(ACTION_FAILED);
                    play('error');
                }
                return;
            }
            state.pending = true;
            setPending(true);
            const asked = [...state.conversation, { role: 'user' as const, content: message }];
            update(asked);
            setDraft('');
            play('send');
            try {
                const answer = await invokeChatWithAi({
                    action: 'chat',
                    messages: lastTurns(asked),
                    uid: state.uid,
                    lastScene: state.lastScene,
                });
                const scene = text(answer?.scene);
                if (scene !== '') state.lastScene = scene;
                const actions = Array.isArray(answer?.actions) && answer.actions.length > 0 ? answer.actions : null;
                update([
                    ...live.current.conversation,
                    {
                        role: 'assistant',
                        content: text(answer?.reply) || EMPTY_REPLY,
                        ...(actions ? { actions } : {}),
                    },
                ]);
                play('reply');
            } catch (failure) {
                update([...live.current.conversation, { role: 'assistant', content: chatErrorText(failure) }]);
                play('error');
            } finally {
                state.pending = false;
                setPending(false);
            }
        },
        [play, update],
    );

    // The opening insight: once per panel life, for a signed-in user with an empty chat.
    useEffect(() => {
        const state = live.current;
        if (state.insightAsked) return;
        if (state.conversation.length > 0) {
            state.insightAsked = true;
            return;
        }
        if (uid === '') return;
        state.insightAsked = true;
        setOpeningLoading(true);
        invokeChatWithAi({ action: 'openingInsight', uid, lastScene: state.lastScene })
            .then((answer) => {
                const scene = text(answer?.scene);
                if (scene !== '') state.lastScene = scene;
                const insight = text(answer?.insight);
                const question = text(answer?.question);
                if (insight !== '' || question !== '') setOpening({ insight, question });
            })
            .catch(() => undefined)
            .finally(() => setOpeningLoading(false));
    }, [uid]);

    // Telling the coach the session ended, when the panel closes.
    useEffect(() => {
        const state = live.current;
        return () => endSession(state.uid, state.conversation);
    }, []);

    useEffect(() => {
        const state = live.current;
        const draftText = initialDraft.trim();
        if (draftText === '' || state.draftConsumed) return;
        state.draftConsumed = true;
        onInitialDraftConsumed();
        void send(draftText);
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
            void send(value);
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
    }, [conversation, pending]);

    const clear = () => {
        const state = live.current;
        endSession(state.uid, state.conversation);
        update([]);
        save();
        setDraft('');
        setOpening(null);
        state.insightAsked = false;
    };

    const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
        if (event.key !== 'Enter' || event.shiftKey) return;
        if (event.nativeEvent.isComposing || event.keyCode === 229) return;
        event.preventDefault();
        void send(draft);
    };

    const onSubmit = (event: FormEvent) => {
        event.preventDefault();
        void send(draft);
    };

    const startTalking = (event: PointerEvent<HTMLButtonElement>) => {
        const state = live.current;
        if (event.button !== 0 || state.recording || state.pending) return;
        event.preventDefault();
        state.recording = true;
        setListening(true);
        invokeStartVoiceInput().catch(() => {
            state.recording = false;
            setListening(false);
        });
    };

    const stopTalking = () => {
        const state = live.current;
        if (!state.recording) return;
        state.recording = false;
        setListening(false);
        invokeStopVoiceInput().then(
            (heard) => {
                const said = text(heard);
                if (said !== '') void send(said);
            },
            () => undefined,
        );
    };

    const closePanel = () => useUiStore.getState().closePanels();
    const empty = conversation.length === 0 && !pending;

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
                    onPointerDown={startTalking}
                    onPointerUp={stopTalking}
                    onPointerLeave={stopTalking}
                    onContextMenu={(event) => event.preventDefault()}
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
                        loading={openingLoading}
                        opening={opening}
                        signedIn={uid !== ''}
                        onAsk={(question) => void send(question)}
                    />
                )}
                {conversation.map((entry, index) => (
                    <ChatBubble
                        key={index}
                        entry={entry}
                        newest={index === conversation.length - 1}
                        userQuestion={entry.role === 'assistant' ? questionBefore(conversation, index) : ''}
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

// Entries never change once appended, so a keystroke or a new reply renders no old bubble again.
const ChatBubble = memo(function ChatBubble({
    entry,
    newest,
    userQuestion,
    uid,
}: {
    entry: ChatEntry;
    newest: boolean;
    userQuestion: string;
    uid: string;
}) {
    return (
        <motion.div
            initial={newest ? { opacity: 0, y: 6, scale: 0.98 } : false}
            animate={{ opacity: 1, y: 0, scale: 1 }}
            transition={ITEM_SPRING}
            // Bubbles out of view skip layout and paint, so a long chat stays quick to extend.
            className={`group max-w-[85%] [contain-intrinsic-size:auto_72px] [content-visibility:auto] ${entry.role === 'user' ? 'self-end' : 'self-start'}`}
        >
            {entry.role === 'user' ? (
                <p className="zemlo-break-text m-0 rounded-2xl rounded-br-md bg-[color-mix(in_srgb,var(--zemlo-primary)_16%,transparent)] px-3 py-2 text-zemlo-b1 whitespace-pre-wrap">
                    {entry.content}
                </p>
            ) : (
                <div className="rounded-2xl rounded-bl-md bg-(--zemlo-memo-input-bg) px-3 py-2">
                    <MarkdownMessage content={entry.content} />
                    <CoachActions actions={entry.actions} uid={uid} />
                    <MessageTools content={entry.content} userQuestion={userQuestion} uid={uid} />
                </div>
            )}
        </motion.div>
    );
});

function questionBefore(entries: ChatEntry[], index: number): string {
    for (let i = index - 1; i >= 0; i--) {
        const entry = entries[i];
        if (entry?.role === 'user') return entry.content;
    }
    return '';
}

function endSession(uid: string, entries: ChatEntry[]): void {
    if (uid === '' || entries.length < 2) return;
    invokeChatWithAi({ action: 'endSession', uid, messages: lastTurns(entries) }).catch(() => undefined);
}

function EmptyOpening({
    loading,
    opening,
    signedIn,
    onAsk,
}: {
    loading: boolean;
    opening: Opening | null;
    signedIn: boolean;
    onAsk(question: string): void;
}) {
    let body;
    if (loading) {
        body = <p className="m-0">教练在看你的正事…</p>;
    } else if (opening) {
        body = (
            <>
                {opening.insight !== '' && <p className="m-0">{opening.insight}</p>}
                {opening.question !== '' && <p className="m-0 mt-1 font-semibold">{opening.question}</p>}
                <button
                    type="button"
                    className="zemlo-btn zemlo-btn-primary mt-2"
                    onClick={() => opening.question !== '' && onAsk(opening.question)}
                >
                    就这个问题聊
                </button>
            </>
        );
    } else {
        body = (
            <>
                <p className="m-0">教练在这。说说你卡的决策，或「这周是不是瞎忙」——会按你的目标直接挑战。</p>
                <p className="m-0 mt-1 text-(--color-zemlo-memo-ink-muted)">
                    {signedIn ? '有目标或待办时，我会直接给你可点的下一步。' : '登录后能按你的目标开场；现在也能先聊。'}
                </p>
            </>
        );
    }
    return (
        <section aria-label="教练" className="mx-auto mt-6 w-full max-w-[340px] rounded-zemlo-md border border-(--color-zemlo-memo-hairline) p-3 text-center text-zemlo-b1 leading-6">
            <h3 className="m-0 mb-1 text-zemlo-t4 font-semibold">教练</h3>
            {body}
        </section>
    );
}
