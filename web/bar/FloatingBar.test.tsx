import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../test/fakeShell';
import { signIn } from '../test/signIn';
import { useUiStore } from '../core/stores/uiStore';
import { localToday } from '../core/work/dates';
import { useWorkStore } from '../core/work/workStore';
import { FloatingBar } from './FloatingBar';

let shell: FakeShell;

function dueTodos(count: number) {
    return Array.from({ length: count }, (_, i) => ({
        id: `t${i}`,
        content: `待办 ${i}`,
        isDone: false,
        dueDate: i % 2 === 0 ? localToday() : '2020-01-01',
        updatedAt: '2026-01-01T00:00:00.000Z',
    }));
}

beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
    localStorage.clear();
    shell = installFakeShell();
    shell.answer('window_float', null);
    signIn(null);
    useWorkStore.setState({ memosTodo: [] });
    useUiStore.setState({
        activePanel: 'none',
        isAccountMenuOpen: false,
        isLoginPanelOpen: false,
        chatDraft: '',
        memoTabRequest: null,
    });
});

afterEach(() => {
    shell.uninstall();
    vi.useRealTimers();
});

describe('the notebook badge', () => {
    it.each([
        [0, null, '正事'],
        [7, '7', '正事，7 条待办到期'],
        [99, '99', '正事，99 条待办到期'],
        [120, '99+', '正事，120 条待办到期'],
    ])('%i due todos show %s', (count, badge, label) => {
        const { container } = render(<FloatingBar />);
        act(() => useWorkStore.setState({ memosTodo: dueTodos(count) }));
        expect(container.querySelector('[data-component="BADGE-DUE"]')?.textContent ?? null).toBe(badge);
        expect(screen.getByRole('button', { name: label })).toBeTruthy();
    });
});

describe('the badge across users', () => {
    it('goes with sign-out and shows the next user’s count only', () => {
        const todos = { u1: dueTodos(4), u2: dueTodos(1) };
        for (const [uid, items] of Object.entries(todos)) {
            localStorage.setItem(`zemlo.work.${uid}.memos.todo`, JSON.stringify({ savedAt: 1, items }));
        }
        shell.handle('get_memos', (args) => ({
            items: todos[args.uid as keyof typeof todos],
            hasMore: false,
        }));
        const badge = () =>
            container.querySelector('[data-component="BADGE-DUE"]')?.textContent ?? null;
        signIn('u1');
        const { container } = render(<FloatingBar />);
        expect(badge()).toBe('4');

        act(() => signIn(null));
        expect(badge()).toBeNull();
        expect(useWorkStore.getState().memosTodo).toEqual([]);

        act(() => signIn('u2'));
        expect(badge()).toBe('1');
        expect(useWorkStore.getState()).toMatchObject({ uid: 'u2', memosTodo: todos.u2 });
    });
});

describe('the bar’s buttons', () => {
    it.each([
        ['网站导航', 'category'],
        ['今日消息', 'news'],
        ['常用工具', 'tools'],
    ] as const)('%s toggles its panel, then raises the bar', (name, panel) => {
        render(<FloatingBar />);
        fireEvent.click(screen.getByRole('button', { name }));
        expect(shell.commands()).toEqual(['window_float']);
        expect(useUiStore.getState().activePanel).toBe(panel);
        fireEvent.click(screen.getByRole('button', { name }));
        expect(useUiStore.getState().activePanel).toBe('none');
    });

    it('the logo opens the notebook at its todos and keeps it open when pressed again', () => {
        signIn('u1');
        shell.answer('log_user_action', null);
        shell.answer('get_memos', { items: [], hasMore: false });
        render(<FloatingBar />);
        fireEvent.click(screen.getByRole('button', { name: '正事' }));
        expect(useUiStore.getState()).toMatchObject({ activePanel: 'memo', memoTabRequest: 'todo' });
        expect(shell.calls.find((c) => c.cmd === 'log_user_action')!.args).toMatchObject({
            action: 'open_memo',
            uid: 'u1',
        });
        fireEvent.click(screen.getByRole('button', { name: '正事' }));
        expect(useUiStore.getState().activePanel).toBe('memo');
    });

    it('the account button shows the user’s initial and toggles the menu', () => {
        signIn('u1', 'lin@example.com');
        render(<FloatingBar />);
        const account = screen.getByRole('button', { name: '账户' });
        expect(account.textContent).toBe('L');
        fireEvent.click(account);
        expect(useUiStore.getState().isAccountMenuOpen).toBe(true);
        fireEvent.click(account);
        expect(useUiStore.getState().isAccountMenuOpen).toBe(false);
    });

    it('shows a tooltip 350 ms after the pointer arrives', async () => {
        render(<FloatingBar />);
        const site = screen.getByRole('button', { name: '官网' });
        fireEvent.pointerEnter(site.parentElement!);
        await act(() => vi.advanceTimersByTimeAsync(349));
        expect(screen.queryByRole('tooltip')).toBeNull();
        await act(() => vi.advanceTimersByTimeAsync(1));
        expect(screen.getByRole('tooltip').textContent).toBe('官网');
        fireEvent.pointerLeave(site.parentElement!);
        expect(screen.queryByRole('tooltip')).toBeNull();
    });
});

describe('the chat input', () => {
    const input = () => screen.getByLabelText('与我对话，输入后回车发送') as HTMLInputElement;

    it('hands the typed text to the coach chat on Enter, not during IME composition', () => {
        render(<FloatingBar />);
        fireEvent.change(input(), { target: { value: '今天先做什么' } });
        fireEvent.keyDown(input(), { key: 'Enter', isComposing: true });
        expect(useUiStore.getState().activePanel).toBe('none');

        fireEvent.keyDown(input(), { key: 'Enter' });
        expect(input().value).toBe('');
        expect(useUiStore.getState()).toMatchObject({ activePanel: 'chat', chatDraft: '今天先做什么' });
        expect(shell.commands()).toEqual(['window_float']);
    });

    it('blank text only empties the input', () => {
        render(<FloatingBar />);
        fireEvent.change(input(), { target: { value: '   ' } });
        fireEvent.keyDown(input(), { key: 'Enter' });
        expect(input().value).toBe('');
        expect(useUiStore.getState().activePanel).toBe('none');
        expect(shell.calls).toEqual([]);
    });

    it('reopens an open coach chat so it starts afresh with the new draft', async () => {
        useUiStore.setState({ activePanel: 'chat', chatDraft: '' });
        const seen: string[] = [];
        const stop = useUiStore.subscribe((s) => seen.push(s.activePanel));
        render(<FloatingBar />);
        fireEvent.change(input(), { target: { value: '换个问题' } });
        fireEvent.submit(input().form!);
        expect(useUiStore.getState().activePanel).toBe('none');
        await act(() => vi.advanceTimersByTimeAsync(0));
        expect(useUiStore.getState()).toMatchObject({ activePanel: 'chat', chatDraft: '换个问题' });
        expect(seen).toContain('none');
        stop();
    });
});
