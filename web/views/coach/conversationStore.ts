import { create } from 'zustand';
import { invokeChatWithAi } from '../../core/commands/chatWithAi';
import { useAuthStore, type AuthState } from '../../core/stores/authStore';
import { showToast } from '../../core/stores/toastStore';
import {
    ACTION_FAILED,
    CHAT_WINDOW,
    chatErrorText,
    readConversation,
    readOwner,
    text,
    writeConversation,
    type ChatEntry,
} from './chatSession';
import { parseVoiceCommand, type VoiceIntent } from './commands/parseVoiceCommand';
import { runVoiceIntent } from './commands/runVoiceIntent';
import { playSound } from './sounds';

const EMPTY_REPLY = '我没听清重点。你真正要决定的是什么？';

export interface ConversationState {
    conversation: ChatEntry[];
    /** A chat turn is waiting for its answer. */
    pending: boolean;
    /** The scene of the latest answer that carried one. */
    lastScene: string;
    /** The uid the conversation belongs to; empty for a chat begun signed out. */
    owner: string;

    /** The panel opens: the stored copy is read, unless it is behind, and the last scene starts afresh. */
    open(): void;
    /** Carries out a command or starts a chat turn; false when the text was not taken. */
    send(text: string): boolean;
    /** Tells the coach the session ended, when it holds a real exchange. */
    endSession(): void;
    /** "清空对话": ends the session and empties the conversation. */
    clear(): void;
    noteScene(scene: unknown): void;
    /** The signed-in uid is now `uid` (empty when signed out). */
    followUser(uid: string): void;
}

const lastTurns = (entries: ChatEntry[]) => entries.slice(-CHAT_WINDOW);

function signedInUid(auth: AuthState = useAuthStore.getState()): string {
    return text(auth.user?.uid);
}

// Raised whenever the conversation passes to another user: an answer to a turn of the last one
// is dropped instead of landing in the new user's chat.
let generation = 0;

// ---- the stored copy --------------------------------------------------------------------

// The copy is written once the frame that shows a change is painted and the page is idle: a
// long chat's copy takes milliseconds that an arriving reply should not wait behind. Whatever
// writes it writes the conversation as it is then, never one captured earlier.
let unsaved = false;
let scheduled = false;

function whenIdle(run: () => void): void {
    if (typeof window.requestIdleCallback === 'function') window.requestIdleCallback(run, { timeout: 2_000 });
    else setTimeout(run, 0);
}

/** Writes the stored copy now when it is behind the conversation. */
export function saveConversation(): void {
    scheduled = false;
    if (!unsaved) return;
    const { conversation, owner } = useConversationStore.getState();
    unsaved = !writeConversation(conversation, owner);
}

function scheduleSave(): void {
    unsaved = true;
    if (scheduled) return;
    scheduled = true;
    // A save in between makes this one find nothing to write; a change after it schedules anew.
    requestAnimationFrame(() => whenIdle(saveConversation));
}

// ---- the store --------------------------------------------------------------------------

export const useConversationStore = create<ConversationState>()((set, get) => {
    const append = (entry: ChatEntry) => {
        set({ conversation: [...get().conversation, entry] });
        scheduleSave();
    };

    const runCommand = async (intent: VoiceIntent) => {
        playSound('send');
        try {
            const result = await runVoiceIntent(intent, signedInUid() || null);
            if (result.toast) showToast(result.toast);
            playSound(result.ok ? 'reply' : 'error');
        } catch {
            showToast(ACTION_FAILED);
            playSound('error');
        }
    };

    const runTurn = async (message: string) => {
        const turn = generation;
        const asked = [...get().conversation, { role: 'user' as const, content: message }];
        set({ conversation: asked, pending: true });
        scheduleSave();
        playSound('send');
        try {
            const answer = await invokeChatWithAi({
                action: 'chat',
                messages: lastTurns(asked),
                uid: signedInUid(),
                lastScene: get().lastScene,
            });
            if (turn !== generation) return;
            get().noteScene(answer?.scene);
            const actions = Array.isArray(answer?.actions) && answer.actions.length > 0 ? answer.actions : null;
            append({ role: 'assistant', content: text(answer?.reply) || EMPTY_REPLY, ...(actions ? { actions } : {}) });
            playSound('reply');
        } catch (failure) {
            if (turn !== generation) return;
            append({ role: 'assistant', content: chatErrorText(failure) });
            playSound('error');
        }
        set({ pending: false });
    };

    return {
        conversation: [],
        pending: false,
        lastScene: '',
        owner: '',

        open() {
            // A copy not yet written, or refused by the storage, is behind the conversation held
            // here, which stays.
            if (!unsaved) set({ conversation: readConversation(), owner: readOwner() });
            set({ lastScene: '' });
            const auth = useAuthStore.getState();
            if (!auth.isLoading) get().followUser(signedInUid(auth));
        },

        send(input) {
            const message = input.trim();
            if (message === '' || get().pending) return false;
            const intent = parseVoiceCommand(message);
            if (intent.type !== 'none') void runCommand(intent);
            else void runTurn(message);
            return true;
        },

        endSession() {
            const uid = signedInUid();
            const { conversation, owner } = get();
            if (uid === '' || uid !== owner || conversation.length < 2) return;
            invokeChatWithAi({ action: 'endSession', uid, messages: lastTurns(conversation) }).catch(() => undefined);
        },

        clear() {
            get().endSession();
            set({ conversation: [] });
            unsaved = true;
            saveConversation();
        },

        noteScene(scene) {
            const value = text(scene);
            if (value !== '') set({ lastScene: value });
        },

        followUser(uid) {
            const { owner, conversation } = get();
            if (uid === owner) return;
            if (owner === '') {
                // A chat begun signed out goes on with whoever signs in (the chat's "去登录").
                set({ owner: uid });
                if (conversation.length > 0) scheduleSave();
                return;
            }
            generation += 1;
            set({ conversation: [], pending: false, lastScene: '', owner: uid });
            unsaved = true;
            saveConversation();
        },
    };
});

// The conversation follows the signed-in user also while the panel is closed; the start-up
// question for the user is no change of user.
useAuthStore.subscribe((auth) => {
    if (!auth.isLoading) useConversationStore.getState().followUser(signedInUid(auth));
});

if (typeof window !== 'undefined') window.addEventListener('pagehide', saveConversation);
