import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '../../core/stores/authStore';
import { heldAnswer } from '../../test/async';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { signIn } from '../../test/signIn';
import { CHAT_OWNER_KEY, CHAT_SESSION_KEY, type ChatEntry } from './chatSession';
import { saveConversation, useConversationStore } from './conversationStore';

let shell: FakeShell;

const chat = () => useConversationStore.getState();
const turns = (action: string) => shell.calls.filter((c) => c.cmd === 'chat_with_ai' && c.args.action === action);
const stored = () => JSON.parse(sessionStorage.getItem(CHAT_SESSION_KEY) ?? '[]') as ChatEntry[];
const exchange = (q: string, a: string): ChatEntry[] => [
    { role: 'user', content: q },
    { role: 'assistant', content: a },
];

function storeCopy(entries: ChatEntry[], owner: string | null) {
    sessionStorage.setItem(CHAT_SESSION_KEY, JSON.stringify(entries));
    if (owner !== null) sessionStorage.setItem(CHAT_OWNER_KEY, owner);
}

/** Lets the deferred copy run: a frame, then the idle callback. */
async function settleCopy() {
    await vi.advanceTimersByTimeAsync(50);
}

beforeEach(() => {
    vi.useFakeTimers();
    shell = installFakeShell();
    vi.spyOn(HTMLMediaElement.prototype, 'play').mockImplementation(() => Promise.resolve());
});

afterEach(() => {
    signIn(null);
    useConversationStore.setState({ conversation: [], pending: false, lastScene: '', owner: '' });
    saveConversation();
    sessionStorage.clear();
    shell.uninstall();
    vi.useRealTimers();
    vi.restoreAllMocks();
});

describe('the conversation follows the signed-in user', () => {
    it.each([
        ['signs out', null],
        ['is replaced by another user', 'B'],
    ])('clears the chat and its stored copy when A %s, and sends B nothing of A', async (_, next) => {
        signIn('A');
        shell.handle('chat_with_ai', (args) => ({ reply: `答${(args.messages as unknown[]).length}` }));
        chat().open();
        chat().send('A 的问题');
        await vi.advanceTimersByTimeAsync(0);
        expect(sessionStorage.getItem(CHAT_SESSION_KEY)).toBeNull();
        await settleCopy();
        expect(stored()).toHaveLength(2);
        expect(sessionStorage.getItem(CHAT_OWNER_KEY)).toBe('A');

        signIn(next);
        expect(chat().conversation).toEqual([]);
        expect(sessionStorage.getItem(CHAT_SESSION_KEY)).toBeNull();
        expect(sessionStorage.getItem(CHAT_OWNER_KEY)).toBeNull();

        signIn('B');
        chat().send('B 的问题');
        await vi.advanceTimersByTimeAsync(0);
        expect(turns('chat').at(-1)?.args).toEqual({
            action: 'chat',
            uid: 'B',
            messages: [{ role: 'user', content: 'B 的问题' }],
        });
        chat().endSession();
        expect(turns('endSession').map((c) => c.args)).toEqual([
            { action: 'endSession', uid: 'B', messages: [{ role: 'user', content: 'B 的问题' }, { role: 'assistant', content: '答1' }] },
        ]);
    });

    it('drops the answer to a turn of the previous user and frees the new one', async () => {
        signIn('A');
        const reply = heldAnswer<unknown>();
        shell.handle('chat_with_ai', () => reply.promise);
        chat().open();
        chat().send('A 问');
        expect(chat().pending).toBe(true);
        signIn('B');
        expect(chat().pending).toBe(false);
        reply.release({ reply: '给 A 的答', scene: 'a-scene' });
        await vi.advanceTimersByTimeAsync(0);
        expect(chat()).toMatchObject({ conversation: [], pending: false, lastScene: '' });
    });

    it('keeps a chat begun signed out for the user who signs in', async () => {
        signIn(null);
        chat().open();
        useConversationStore.setState({ conversation: exchange('问', '答') });
        signIn('A');
        expect(chat()).toMatchObject({ conversation: exchange('问', '答'), owner: 'A' });
        await settleCopy();
        expect(sessionStorage.getItem(CHAT_OWNER_KEY)).toBe('A');
    });

    it.each([
        ['another user', 'B', true, []],
        ['nobody', null, true, []],
        ['its owner', 'A', true, exchange('问', '答')],
        ['an unknown user while the sign-in question runs', null, false, exchange('问', '答')],
    ])('reads a copy stored for A as %s', (_, uid, settled, shown) => {
        storeCopy(exchange('问', '答'), 'A');
        signIn(uid);
        useAuthStore.setState({ isLoading: !settled });
        chat().open();
        expect(chat().conversation).toEqual(shown);
        if (!settled) {
            useAuthStore.setState({ user: { uid: 'B', email: 'b@example.com', isNewUser: false }, isLoading: false });
            expect(chat().conversation).toEqual([]);
        }
    });
});

describe('turns outlive the panel', () => {
    it('lands a late reply in the store and its stored copy', async () => {
        signIn('A');
        const reply = heldAnswer<unknown>();
        shell.handle('chat_with_ai', () => reply.promise);
        chat().open();
        expect(chat().send('问')).toBe(true);
        expect(chat().send('再问')).toBe(false);
        reply.release({ reply: ' 晚到的答 ', scene: 's1', actions: [{ type: 'complete_todo', memoId: 'm1' }] });
        await vi.advanceTimersByTimeAsync(0);
        const answered = [
            { role: 'user', content: '问' },
            { role: 'assistant', content: '晚到的答', actions: [{ type: 'complete_todo', memoId: 'm1' }] },
        ];
        expect(chat()).toMatchObject({ conversation: answered, pending: false, lastScene: 's1' });
        await settleCopy();
        expect(stored()).toEqual(answered);
        chat().open();
        expect(chat()).toMatchObject({ conversation: answered, lastScene: '' });
    });

    it('never writes an older conversation over a newer one', async () => {
        signIn('A');
        let n = 0;
        shell.handle('chat_with_ai', () => ({ reply: `答${++n}` }));
        chat().open();
        chat().send('一');
        await vi.advanceTimersByTimeAsync(0);
        // The panel closes and opens again before the deferred copy of the first turn ran.
        chat().open();
        chat().send('二');
        await vi.advanceTimersByTimeAsync(0);
        await settleCopy();
        expect(stored().map((e) => e.content)).toEqual(['一', '答1', '二', '答2']);
    });

    it('keeps the conversation on opening when the storage refused its copy', async () => {
        signIn('A');
        storeCopy(exchange('旧', '旧答'), 'A');
        chat().open();
        shell.answer('chat_with_ai', { reply: '新答' });
        vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
            throw new Error('QuotaExceededError');
        });
        chat().send('新');
        await vi.advanceTimersByTimeAsync(0);
        await settleCopy();
        chat().open();
        expect(chat().conversation.map((e) => e.content)).toEqual(['旧', '旧答', '新', '新答']);
    });
});
