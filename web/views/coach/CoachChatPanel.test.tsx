import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useLayoutEffect } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useToastStore } from '../../core/stores/toastStore';
import { useUiStore } from '../../core/stores/uiStore';
import { heldAnswer } from '../../test/async';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { signIn } from '../../test/signIn';
import { CHAT_SESSION_KEY, type ChatEntry } from './chatSession';
import CoachChatPanel from './CoachChatPanel';

let shell: FakeShell;
let played: string[];

const chatCalls = (action?: string) =>
    shell.calls.filter((c) => c.cmd === 'chat_with_ai' && (action === undefined || c.args.action === action));

function store(entries: ChatEntry[]) {
    sessionStorage.setItem(CHAT_SESSION_KEY, JSON.stringify(entries));
}

function renderPanel(props: Partial<{ initialDraft: string; onInitialDraftConsumed(): void }> = {}) {
    return render(<CoachChatPanel initialDraft="" onInitialDraftConsumed={() => undefined} {...props} />);
}

const composer = () => screen.getByRole('textbox', { name: '给教练发消息' }) as HTMLTextAreaElement;

function type(text: string) {
    fireEvent.change(composer(), { target: { value: text } });
    fireEvent.keyDown(composer(), { key: 'Enter' });
}

beforeEach(() => {
    shell = installFakeShell();
    played = [];
    vi.spyOn(HTMLMediaElement.prototype, 'play').mockImplementation(function (this: HTMLMediaElement) {
        played.push(this.src.replace(/^.*\/(\w+)\.m4a.*$/, '$1'));
        return Promise.reject(new Error('NotAllowedError'));
    });
    signIn('u1');
    useToastStore.setState({ text: null });
    useUiStore.setState({
        activePanel: 'chat',
        isLoginPanelOpen: false,
        resumePanelAfterAuth: null,
        voiceSearchQuery: null,
        memoTabRequest: null,
    });
});

afterEach(() => {
    // Closing the panel writes its conversation, so it closes before the store is emptied.
    cleanup();
    shell.uninstall();
    sessionStorage.clear();
    signIn(null);
    vi.useRealTimers();
    vi.restoreAllMocks();
});

describe('chat turns', () => {
    it('sends the last 20 entries with the scene of the previous answer', async () => {
        store(Array.from({ length: 25 }, (_, i) => ({ role: i % 2 ? 'assistant' : 'user', content: `第${i}条` }) as ChatEntry));
        shell.handle('chat_with_ai', (args) =>
            args.action === 'chat' ? { ok: true, reply: ' **好** ', scene: 'decide', actions: [] } : null,
        );
        renderPanel();
        type('下一步？');
        expect(await screen.findByText('好')).toBeTruthy();
        const [first] = chatCalls('chat');
        const sent = first?.args.messages as ChatEntry[];
        expect(sent).toHaveLength(20);
        expect(sent[0]).toEqual({ role: 'user', content: '第6条' });
        expect(sent.at(-1)).toEqual({ role: 'user', content: '下一步？' });
        expect(first?.args).toMatchObject({ uid: 'u1' });
        expect(first?.args).not.toHaveProperty('lastScene');
        type('再来');
        await waitFor(() => expect(chatCalls('chat')).toHaveLength(2));
        expect(chatCalls('chat')[1]?.args.lastScene).toBe('decide');
        expect(played.slice(0, 2)).toEqual(['send', 'reply']);
        await waitFor(() => {
            const saved = JSON.parse(sessionStorage.getItem(CHAT_SESSION_KEY) ?? '[]') as ChatEntry[];
            expect(saved.at(-3)).toEqual({ role: 'assistant', content: '**好**' });
        });
        expect(chatCalls('openingInsight')).toEqual([]);
    });

    it.each([
        ['an empty reply', (s: FakeShell) => s.answer('chat_with_ai', { reply: '  ' }), '我没听清重点。你真正要决定的是什么？', 'reply'],
        ['a native failure', (s: FakeShell) => s.reject('chat_with_ai', '[NEED_LOGIN] 请先登录'), '网络开小差了，稍后再试', 'error'],
    ])('answers %s with a fixed text and keeps the question', async (_, arrange, shown, sound) => {
        store([{ role: 'user', content: '早' }, { role: 'assistant', content: '早' }]);
        arrange(shell);
        renderPanel();
        type('问题');
        expect(await screen.findByText(shown)).toBeTruthy();
        expect(screen.getByText('问题')).toBeTruthy();
        expect(played).toEqual(['send', sound]);
    });

    it('ignores sends while a turn is pending and shows the thinking bubble', async () => {
        store([{ role: 'user', content: '早' }]);
        const reply = heldAnswer<unknown>();
        shell.handle('chat_with_ai', () => reply.promise);
        renderPanel();
        type('一');
        expect(screen.getByText('正在思考...')).toBeTruthy();
        expect(composer().disabled).toBe(true);
        act(() => {
            window.dispatchEvent(new CustomEvent('zemlo-sink-text', { detail: '二' }));
        });
        act(() => {
            window.dispatchEvent(new Event('zemlo-sink-enter'));
        });
        await act(async () => reply.release({ reply: '答' }));
        expect(chatCalls('chat')).toHaveLength(1);
    });

    it('runs a command locally with a toast and leaves the conversation alone', async () => {
        renderPanel();
        type('打开便签。');
        await waitFor(() => expect(useToastStore.getState().text).toBe('[已执行] 打开便签'));
        expect(useUiStore.getState().activePanel).toBe('memo');
        expect(chatCalls('chat')).toEqual([]);
        expect(sessionStorage.getItem(CHAT_SESSION_KEY)).toBeNull();
        expect(composer().value).toBe('');
        expect(played).toEqual(['send', 'reply']);
    });

    it('sends Enter but not Shift+Enter or Enter while composing', async () => {
        shell.answer('chat_with_ai', { reply: '收到' });
        renderPanel();
        fireEvent.change(composer(), { target: { value: '一行' } });
        fireEvent.keyDown(composer(), { key: 'Enter', shiftKey: true });
        fireEvent.keyDown(composer(), { key: 'Enter', isComposing: true });
        fireEvent.keyDown(composer(), { key: 'Enter', keyCode: 229 });
        expect(chatCalls('chat')).toEqual([]);
        fireEvent.keyDown(composer(), { key: 'Enter' });
        expect(await screen.findByText('收到')).toBeTruthy();
    });

    it('sends the initial draft once and reports it consumed', async () => {
        shell.answer('chat_with_ai', { reply: '好的' });
        const consumed = vi.fn();
        const view = renderPanel({ initialDraft: ' 今天做什么 ', onInitialDraftConsumed: consumed });
        view.rerender(<CoachChatPanel initialDraft=" 今天做什么 " onInitialDraftConsumed={consumed} />);
        expect(await screen.findByText('好的')).toBeTruthy();
        expect(consumed).toHaveBeenCalledTimes(1);
        expect(chatCalls('chat')).toHaveLength(1);
    });
});

describe('opening and ending', () => {
    it('asks a signed-in empty chat for an opening and can ask its question', async () => {
        shell.handle('chat_with_ai', (args) =>
            args.action === 'openingInsight'
                ? { insight: ' 你这周很忙 ', question: ' 最重要的是哪件？ ', scene: 's1' }
                : { reply: '说说看' },
        );
        // its first frame already says it is loading, rather than greeting first
        let first = '';
        function FirstFrame() {
            useLayoutEffect(() => {
                first = document.body.textContent ?? '';
            }, []);
            return null;
        }
        render(
            <>
                <CoachChatPanel initialDraft="" onInitialDraftConsumed={() => undefined} />
                <FirstFrame />
            </>,
        );
        expect(first).toContain('教练在看你的正事…');
        expect(first).not.toContain('教练在这。');
        expect(await screen.findByText('你这周很忙')).toBeTruthy();
        expect(chatCalls('openingInsight')[0]?.args).toEqual({ action: 'openingInsight', uid: 'u1' });
        fireEvent.click(screen.getByRole('button', { name: '就这个问题聊' }));
        expect(await screen.findByText('说说看')).toBeTruthy();
        expect(chatCalls('chat')[0]?.args).toMatchObject({ lastScene: 's1', messages: [{ role: 'user', content: '最重要的是哪件？' }] });
    });

    it('writes the conversation when the panel closes before its deferred copy', async () => {
        shell.answer('chat_with_ai', { reply: '记住' });
        vi.spyOn(window, 'requestAnimationFrame').mockImplementation(() => 0);
        const view = renderPanel();
        type('问');
        expect(await screen.findByText('记住')).toBeTruthy();
        view.unmount();
        expect(JSON.parse(sessionStorage.getItem(CHAT_SESSION_KEY) ?? '[]')).toEqual([
            { role: 'user', content: '问' },
            { role: 'assistant', content: '记住' },
        ]);
    });

    it('shows a reply that arrived while the panel was closed, and ends the session once', async () => {
        const reply = heldAnswer<unknown>();
        shell.handle('chat_with_ai', (args) => (args.action === 'chat' ? reply.promise : null));
        const view = renderPanel();
        type('问');
        act(() => useUiStore.getState().closePanels());
        view.unmount();
        await act(async () => reply.release({ reply: '晚到的答' }));
        // The session ended with the question alone: nothing was due.
        expect(chatCalls('endSession')).toEqual([]);
        useUiStore.setState({ activePanel: 'chat' });
        renderPanel();
        expect(screen.getByText('晚到的答')).toBeTruthy();
        act(() => useUiStore.getState().closePanels());
        cleanup();
        expect(chatCalls('endSession')).toHaveLength(1);
    });

    it('asks nothing signed out and invites to sign in', () => {
        signIn(null);
        renderPanel();
        expect(screen.getByText('登录后能按你的目标开场；现在也能先聊。')).toBeTruthy();
        expect(shell.calls).toEqual([]);
    });

    it('ends the session on closing and clears without ending a one-entry chat', () => {
        shell.answer('chat_with_ai', null);
        store([{ role: 'user', content: '问' }, { role: 'assistant', content: '答' }]);
        const view = renderPanel();
        view.unmount();
        expect(chatCalls('endSession')[0]?.args).toEqual({
            action: 'endSession',
            uid: 'u1',
            messages: [{ role: 'user', content: '问' }, { role: 'assistant', content: '答' }],
        });
        expect(sessionStorage.getItem(CHAT_SESSION_KEY)).not.toBeNull();

        store([{ role: 'user', content: '只一条' }]);
        renderPanel();
        fireEvent.click(screen.getByRole('button', { name: '清空对话' }));
        expect(chatCalls('endSession')).toHaveLength(1);
        expect(sessionStorage.getItem(CHAT_SESSION_KEY)).toBeNull();
        expect(screen.queryByText('只一条')).toBeNull();
        // The next opening is asked when the panel opens again, not at once.
        expect(chatCalls('openingInsight')).toEqual([]);
    });
});

describe('coach actions', () => {
    const withActions = (actions: unknown[]) =>
        store([{ role: 'user', content: '问' }, { role: 'assistant', content: '答', actions } as ChatEntry]);

    it('labels actions and marks one done after it ran', async () => {
        withActions([
            { type: 'complete_todo', memoId: 'm1', label: '写周报' },
            { type: 'delete_todo', memoId: 'm2' },
            { type: 'rewrite_goal', goalId: 'g1', draftTitle: '三月上线' },
            { type: 'mystery' },
        ]);
        const update = heldAnswer<unknown>();
        shell.handle('update_memo', () => update.promise);
        renderPanel();
        expect(screen.getByRole('button', { name: '删除：待办' })).toBeTruthy();
        expect(screen.getByRole('button', { name: '改写目标：三月上线' })).toBeTruthy();
        fireEvent.click(screen.getByRole('button', { name: '标完成：写周报' }));
        expect(screen.getByRole('button', { name: '处理中…' })).toBeTruthy();
        expect(screen.getByRole('button', { name: '删除：待办' })).toHaveProperty('disabled', true);
        await act(async () => update.release({}));
        expect(shell.calls.find((c) => c.cmd === 'update_memo')?.args).toEqual({ id: 'm1', uid: 'u1', isDone: true });
        expect(screen.getByRole('button', { name: '已处理' })).toHaveProperty('disabled', true);
        expect(useToastStore.getState().text).toBe('已标为完成');
        fireEvent.click(screen.getByRole('button', { name: '改写目标' }));
        await waitFor(() => expect(screen.getAllByRole('button', { name: '改写目标' })[0]).toHaveProperty('disabled', false));
        expect(useUiStore.getState().activePanel).toBe('chat');
    });

    it.each([
        ['signed out', null, '先登录才能继续'],
        ['failing natively', 'u1', '没做成，再试一次'],
    ])('shows a toast when %s', async (_, uid, toast) => {
        signIn(uid);
        withActions([{ type: 'delete_todo', memoId: 'm2', label: '旧事' }]);
        shell.reject('delete_memo', '网络错误');
        renderPanel();
        fireEvent.click(screen.getByRole('button', { name: '删除：旧事' }));
        await waitFor(() => expect(useToastStore.getState().text).toBe(toast));
        expect(screen.getByRole('button', { name: '删除：旧事' })).toHaveProperty('disabled', false);
    });

    it('opens the notebook for a goal rewrite', async () => {
        withActions([{ type: 'rewrite_goal', goalId: 'g1' }]);
        renderPanel();
        fireEvent.click(screen.getByRole('button', { name: '改写目标' }));
        await waitFor(() => expect(useUiStore.getState()).toMatchObject({ activePanel: 'memo', memoTabRequest: 'goal' }));
        expect(useToastStore.getState().text).toBe('已打开目标页，可直接改');
    });
});

describe('message tools', () => {
    it('copies and shows the label for 1.5 s', async () => {
        vi.useFakeTimers();
        store([{ role: 'assistant', content: ' 复制我 ' }]);
        shell.answer('plugin:clipboard-manager|write_text', null);
        renderPanel();
        await act(async () => {
            fireEvent.click(screen.getByRole('button', { name: '复制' }));
            await vi.advanceTimersByTimeAsync(0);
        });
        expect(shell.calls.find((c) => c.cmd.includes('clipboard'))?.args).toEqual({ text: '复制我' });
        expect(screen.getByRole('button', { name: '已复制' })).toBeTruthy();
        await act(async () => vi.advanceTimersByTimeAsync(1_499));
        expect(screen.getByRole('button', { name: '已复制' })).toBeTruthy();
        await act(async () => vi.advanceTimersByTimeAsync(1));
        expect(screen.getByRole('button', { name: '复制' })).toBeTruthy();
    });

    // The labels last 1.5 s, so these run on fake timers: a loaded machine must not outlast them.
    async function pressSave() {
        await act(async () => {
            fireEvent.click(screen.getByRole('button', { name: '存到记事' }));
            await vi.advanceTimersByTimeAsync(0);
        });
    }

    it('saves the question and reply as a note', async () => {
        vi.useFakeTimers();
        store([{ role: 'user', content: '问题' }, { role: 'assistant', content: '回答' }]);
        shell.answer('create_memo', { memo: { id: 'm1' } });
        renderPanel();
        await pressSave();
        expect(screen.getByRole('button', { name: '已存到记事' })).toBeTruthy();
        expect(shell.calls.find((c) => c.cmd === 'create_memo')?.args).toEqual({
            uid: 'u1',
            content: '【我】：问题\n\n【Zemlo】：回答',
            intentType: 'note',
            dueDate: null,
            goalId: null,
        });
    });

    it.each([
        ['a transport failure', '云函数请求失败: timeout', '网络开小差了，稍后再试', false],
        ['a session failure', '[NEED_LOGIN] 请先登录', null, true],
    ])('handles %s of a save', async (_, reason, label, signInOpened) => {
        vi.useFakeTimers();
        store([{ role: 'assistant', content: '回答' }]);
        shell.reject('create_memo', reason);
        renderPanel();
        await pressSave();
        if (label) expect(screen.getByRole('button', { name: label })).toBeTruthy();
        expect(useUiStore.getState().isLoginPanelOpen).toBe(signInOpened);
        expect(useUiStore.getState().resumePanelAfterAuth).toBe(signInOpened ? 'chat' : null);
    });

    it('offers sign-in instead of saving when signed out', () => {
        signIn(null);
        store([{ role: 'assistant', content: '回答' }]);
        renderPanel();
        expect(screen.queryByRole('button', { name: '存到记事' })).toBeNull();
        fireEvent.click(screen.getByRole('button', { name: '去登录' }));
        expect(useUiStore.getState()).toMatchObject({ isLoginPanelOpen: true, resumePanelAfterAuth: 'chat' });
    });
});

describe('composer', () => {
    it('grows with its text between 24 and 96 px', () => {
        renderPanel();
        const box = composer();
        let content = 10;
        Object.defineProperty(box, 'scrollHeight', { configurable: true, get: () => content });
        fireEvent.change(box, { target: { value: 'a' } });
        expect(box.style.height).toBe('24px');
        content = 60;
        fireEvent.change(box, { target: { value: 'a\nb' } });
        expect(box.style.height).toBe('60px');
        content = 300;
        fireEvent.change(box, { target: { value: 'a\nb\nc\nd\ne\nf' } });
        expect(box.style.height).toBe('96px');
    });

    it('takes the key sink text and sends on its Enter', async () => {
        shell.answer('chat_with_ai', { reply: '收到了' });
        document.body.insertAdjacentHTML('beforeend', '<input data-zemlo-key-sink value="" />');
        renderPanel();
        act(() => {
            window.dispatchEvent(new CustomEvent('zemlo-sink-text', { detail: '半句' }));
        });
        expect(composer().value).toBe('半句');
        const sink = document.querySelector<HTMLInputElement>('[data-zemlo-key-sink]')!;
        sink.value = '整句话';
        act(() => {
            window.dispatchEvent(new Event('zemlo-sink-enter'));
        });
        expect(await screen.findByText('收到了')).toBeTruthy();
        expect(sink.value).toBe('');
        expect(chatCalls('chat')[0]?.args.messages).toEqual([{ role: 'user', content: '整句话' }]);
        sink.remove();
    });

    it('takes the focus 40 ms after opening and on focus requests', async () => {
        vi.useFakeTimers();
        renderPanel();
        expect(document.activeElement).not.toBe(composer());
        await act(async () => vi.advanceTimersByTimeAsync(40));
        expect(document.activeElement).toBe(composer());
        composer().blur();
        act(() => {
            window.dispatchEvent(new Event('zemlo-focus-chat'));
        });
        expect(document.activeElement).toBe(composer());
    });
});

describe('push-to-talk', () => {
    it.each([
        ['a sentence', ' 查天气 ', true],
        ['only blanks', '   ', false],
    ])('records while held and sends %s', async (_, heard, sends) => {
        shell.answer('start_voice_input', null);
        shell.answer('stop_voice_input', heard);
        renderPanel();
        const mic = screen.getByRole('button', { name: '按住说话' });
        fireEvent.pointerDown(mic, { button: 0 });
        await waitFor(() => expect(mic.getAttribute('aria-pressed')).toBe('true'));
        expect(composer().placeholder).toBe('正在聆听...');
        expect(screen.getByRole('button', { name: '发送' })).toHaveProperty('disabled', true);
        fireEvent.pointerUp(mic);
        expect(mic.getAttribute('aria-pressed')).toBe('false');
        await waitFor(() => expect(shell.commands()).toContain('stop_voice_input'));
        await new Promise((resolve) => setTimeout(resolve, 0));
        expect(useUiStore.getState().voiceSearchQuery).toBe(sends ? '天气' : null);
        fireEvent.pointerLeave(mic);
        expect(shell.commands().filter((c) => c === 'stop_voice_input')).toHaveLength(1);
    });

    it.each([
        ['the panel closes', () => useUiStore.getState().closePanels()],
        ['the page is hidden', () => {
            Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
            document.dispatchEvent(new Event('visibilitychange'));
        }],
    ])('stops recording without sending what it heard when %s', async (_, leave) => {
        shell.answer('start_voice_input', null);
        shell.answer('stop_voice_input', '打开便签');
        renderPanel();
        const mic = screen.getByRole('button', { name: '按住说话' });
        fireEvent.pointerDown(mic, { button: 0 });
        await waitFor(() => expect(shell.commands()).toContain('start_voice_input'));
        act(leave);
        await waitFor(() => expect(shell.commands()).toContain('stop_voice_input'));
        fireEvent.pointerUp(mic);
        await new Promise((resolve) => setTimeout(resolve, 0));
        expect(shell.commands().filter((c) => c === 'stop_voice_input')).toHaveLength(1);
        expect(useToastStore.getState().text).toBeNull();
        expect(mic.getAttribute('aria-pressed')).toBe('false');
        Reflect.deleteProperty(document, 'visibilityState');
    });

    it('ends listening silently when the microphone cannot start', async () => {
        shell.reject('start_voice_input', '录音线程已退出');
        renderPanel();
        const mic = screen.getByRole('button', { name: '按住说话' });
        fireEvent.pointerDown(mic, { button: 0 });
        await waitFor(() => expect(mic.getAttribute('aria-pressed')).toBe('false'));
        fireEvent.pointerUp(mic);
        expect(shell.commands()).not.toContain('stop_voice_input');
    });
});
