import type { CoachAction } from '../../core/commands/chatWithAi';

export const CHAT_SESSION_KEY = 'zemlo.chat.session';
/** The uid the stored conversation belongs to; absent for a chat begun signed out. */
export const CHAT_OWNER_KEY = 'zemlo.chat.owner';
export const CHAT_WINDOW = 20;
export const ACTION_FAILED = '没做成，再试一次';

export interface ChatEntry {
    role: 'user' | 'assistant';
    content: string;
    actions?: CoachAction[];
}

/** A reply member made text and trimmed; null and absent give empty text. */
export const text = (value: unknown) => (value === null || value === undefined ? '' : String(value).trim());

function storage(): Storage | null {
    try {
        return window.sessionStorage;
    } catch {
        return null;
    }
}

export function readConversation(): ChatEntry[] {
    let parsed: unknown;
    try {
        const raw = storage()?.getItem(CHAT_SESSION_KEY);
        if (raw === null || raw === undefined) return [];
        parsed = JSON.parse(raw);
    } catch {
        return [];
    }
    if (!Array.isArray(parsed)) return [];
    const entries: ChatEntry[] = [];
    for (const element of parsed) {
        if (element === null || typeof element !== 'object') continue;
        const e = element as Record<string, unknown>;
        const role = text(e.role);
        const content = text(e.content);
        if ((role !== 'user' && role !== 'assistant') || content === '') continue;
        entries.push({
            role,
            content,
            ...(Array.isArray(e.actions) ? { actions: e.actions as CoachAction[] } : {}),
        });
    }
    return entries;
}

export function readOwner(): string {
    try {
        return storage()?.getItem(CHAT_OWNER_KEY)?.trim() ?? '';
    } catch {
        return '';
    }
}

/** Writes the stored copy; false when the storage refused it. */
export function writeConversation(entries: ChatEntry[], owner = ''): boolean {
    try {
        const store = storage();
        if (!store) return false;
        if (entries.length === 0) {
            store.removeItem(CHAT_SESSION_KEY);
            store.removeItem(CHAT_OWNER_KEY);
            return true;
        }
        // The owner goes first: a copy must never be read as another user's for want of it.
        if (owner === '') store.removeItem(CHAT_OWNER_KEY);
        else store.setItem(CHAT_OWNER_KEY, owner);
        store.setItem(CHAT_SESSION_KEY, JSON.stringify(entries));
        return true;
    } catch {
        return false;
    }
}

const CJK = /[\u4e00-\u9fff]/;
const THREE_DIGITS = /(?<!\d)\d{3}(?!\d)/;
const TECHNICAL = /error|exception|request/i;

/** The text a failed chat turn shows; native failures (plain texts) read as a network hiccup. */
export function chatErrorText(failure: unknown): string {
    const message =
        failure !== null && typeof failure === 'object' && typeof (failure as { message?: unknown }).message === 'string'
            ? (failure as { message: string }).message.trim()
            : '';
    if (message.includes('请先登录')) return '先登录才能继续聊';
    if (CJK.test(message) && !THREE_DIGITS.test(message) && !TECHNICAL.test(message)) {
        return message.replace(/^\[/, '').replace(/\]$/, '');
    }
    return '网络开小差了，稍后再试';
}

export function memoText(question: string, reply: string): string {
    const q = question.trim();
    const r = reply.trim();
    return q === '' ? r : `【我】：${q}\n\n【Zemlo】：${r}`;
}

export function actionKey(action: CoachAction, index: number): string {
    return `${action.type}-${action.memoId || action.goalId || index}`;
}
