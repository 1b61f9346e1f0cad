import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { useAuthStore } from '../../core/stores/authStore';
import { useToastStore } from '../../core/stores/toastStore';
import { useUiStore } from '../../core/stores/uiStore';
import { LoginPanel } from './LoginPanel';
import { resetLoginFlow, useLoginFlow } from './loginFlow';

let shell: FakeShell;
const cell = (n: number) => screen.getByLabelText(`验证码第 ${n} 位`) as HTMLInputElement;
const cellValues = () => [1, 2, 3, 4, 5, 6].map((n) => cell(n).value);

async function toCodeStep() {
    render(<LoginPanel />);
    fireEvent.change(screen.getByLabelText('邮箱'), { target: { value: 'lin@example.com' } });
    fireEvent.click(screen.getByRole('button', { name: '发送验证码' }));
    await act(() => vi.advanceTimersByTimeAsync(50));
}

beforeEach(() => {
    vi.useFakeTimers();
    shell = installFakeShell();
    shell.answer('auth_send_email_code', { verificationId: 'v1', expiresIn: 600, isUser: false });
    shell.answer('auth_verify_email_code', { uid: 'u1', email: 'lin@example.com', isNewUser: true });
    shell.answer('get_user_profile', { exists: false, profile: { selectedOccupations: [] } });
    resetLoginFlow();
    useAuthStore.setState({ user: null, verificationId: null });
    useToastStore.setState({ text: null });
    useUiStore.setState({ isLoginPanelOpen: true, activePanel: 'none' });
});

afterEach(() => {
    resetLoginFlow();
    shell.uninstall();
    vi.useRealTimers();
});

describe('the six digit cells', () => {
    it('take one digit each, move on, go back on Backspace and verify at the sixth', async () => {
        await toCodeStep();
        expect(document.activeElement).toBe(cell(1));
        expect(screen.getByText('已发送至 lin@example.com')).toBeTruthy();

        fireEvent.change(cell(1), { target: { value: 'x' } });
        expect(cellValues()[0]).toBe('');
        fireEvent.change(cell(1), { target: { value: '4' } });
        expect(document.activeElement).toBe(cell(2));
        fireEvent.change(cell(1), { target: { value: '47' } });
        expect(cellValues()[0]).toBe('7');

        fireEvent.keyDown(cell(2), { key: 'Backspace' });
        expect(document.activeElement).toBe(cell(1));

        for (const n of [2, 3, 4, 5]) fireEvent.change(cell(n), { target: { value: String(n) } });
        expect(shell.commands()).not.toContain('auth_verify_email_code');
        fireEvent.change(cell(6), { target: { value: '6' } });
        await act(() => vi.advanceTimersByTimeAsync(0));
        expect(shell.calls.find((c) => c.cmd === 'auth_verify_email_code')!.args.code).toBe('723456');
        expect(useToastStore.getState().text).toBe('欢迎加入 Zemlo');
    });

    it('a pasted code fills the cells in order and verifies', async () => {
        await toCodeStep();
        fireEvent.paste(cell(3), { clipboardData: { getData: () => 'code: 12 34-56' } });
        expect(cellValues()).toEqual(['1', '2', '3', '4', '5', '6']);
        await act(() => vi.advanceTimersByTimeAsync(0));
        expect(shell.calls.find((c) => c.cmd === 'auth_verify_email_code')!.args.code).toBe('123456');
    });

    it('a short paste fills from the first cell and a paste without digits does nothing', async () => {
        await toCodeStep();
        fireEvent.paste(cell(1), { clipboardData: { getData: () => 'none' } });
        expect(cellValues()).toEqual(['', '', '', '', '', '']);
        fireEvent.paste(cell(5), { clipboardData: { getData: () => '98' } });
        expect(cellValues()).toEqual(['9', '8', '', '', '', '']);
        expect(document.activeElement).toBe(cell(3));
        expect(shell.commands()).not.toContain('auth_verify_email_code');
    });

    it('the resend button counts down from 60 s', async () => {
        await toCodeStep();
        expect(screen.getByRole('button', { name: '60s 后可重发' })).toHaveProperty('disabled', true);
        await act(() => vi.advanceTimersByTimeAsync(60_000));
        const resend = screen.getByRole('button', { name: '重新发送' }) as HTMLButtonElement;
        expect(resend.disabled).toBe(false);
        fireEvent.click(resend);
        await act(() => vi.advanceTimersByTimeAsync(0));
        expect(shell.commands().filter((c) => c === 'auth_send_email_code')).toHaveLength(2);
        expect(useLoginFlow.getState().countdown).toBe(60);
    });
});
