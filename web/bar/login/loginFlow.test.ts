import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { useAuthStore } from '../../core/stores/authStore';
import { useToastStore } from '../../core/stores/toastStore';
import { useUiStore } from '../../core/stores/uiStore';
import {
    cancelLogin,
    loginPanelOpened,
    registerCellFocus,
    resetLoginFlow,
    sendCode,
    setEmail,
    skipPreparing,
    useLoginFlow,
    verifyCode,
} from './loginFlow';

let shell: FakeShell;
const flow = () => useLoginFlow.getState();

function signInService() {
    shell.answer('auth_send_email_code', { verificationId: 'v1', expiresIn: 600, isUser: true });
    shell.answer('auth_verify_email_code', { uid: 'u1', email: 'lin@example.com', isNewUser: false });
    shell.answer('get_user_profile', {
        exists: true,
        profile: { selectedOccupations: ['developer', 'astronaut'] },
    });
    shell.answer('window_clear_float_guard', null);
}

async function codeStep(email = 'lin@example.com') {
    setEmail(email);
    await sendCode();
}

beforeEach(() => {
    vi.useFakeTimers();
    shell = installFakeShell();
    signInService();
    resetLoginFlow();
    localStorage.clear();
    useAuthStore.setState({ user: null, verificationId: null, pendingEmail: null });
    useToastStore.setState({ text: null });
    useUiStore.setState({
        activePanel: 'none',
        isLoginPanelOpen: true,
        resumePanelAfterAuth: null,
        selectedOccupations: [],
    });
    loginPanelOpened();
});

afterEach(() => {
    resetLoginFlow();
    shell.uninstall();
    vi.useRealTimers();
});

describe('the address step', () => {
    it.each(['lin@example', 'lin example@x.com', '@example.com', ''])(
        'refuses %j without asking for a code',
        async (address) => {
            await codeStep(address);
            expect(flow()).toMatchObject({ step: 'email', error: '请输入有效的邮箱地址' });
            expect(shell.commands()).not.toContain('auth_send_email_code');
        },
    );

    it('sends a padded address trimmed and moves on to the code', async () => {
        const focused: number[] = [];
        const stop = registerCellFocus((i) => focused.push(i));
        await codeStep('  lin@example.com ');
        expect(shell.calls.find((c) => c.cmd === 'auth_send_email_code')!.args).toEqual({
            email: 'lin@example.com',
        });
        expect(flow()).toMatchObject({ step: 'code', countdown: 60, error: null, busy: false });
        await vi.advanceTimersByTimeAsync(49);
        expect(focused).toEqual([]);
        await vi.advanceTimersByTimeAsync(1);
        expect(focused).toEqual([0]);
        stop();
    });

    it('shows the native text when the code cannot be sent', async () => {
        shell.reject('auth_send_email_code', '[RATE_LIMIT] 发送过于频繁');
        await codeStep();
        expect(flow()).toMatchObject({ step: 'email', error: '[RATE_LIMIT] 发送过于频繁', busy: false });
    });

    it('clears the float guard each time the panel opens', () => {
        expect(shell.commands()).toEqual(['window_clear_float_guard']);
    });
});

describe('the resend countdown', () => {
    it('allows a new code 60 s after the last one, also across closing the panel', async () => {
        await codeStep();
        await vi.advanceTimersByTimeAsync(30_000);
        useUiStore.getState().closePanels();
        loginPanelOpened();
        expect(flow()).toMatchObject({ step: 'email', countdown: 30, email: 'lin@example.com' });
        await vi.advanceTimersByTimeAsync(29_000);
        expect(flow().countdown).toBe(1);
        await vi.advanceTimersByTimeAsync(1_000);
        expect(flow().countdown).toBe(0);
        await vi.advanceTimersByTimeAsync(5_000);
        expect(flow().countdown).toBe(0);
    });

    it('the cancel button clears it', async () => {
        await codeStep();
        cancelLogin();
        expect(flow()).toMatchObject({ countdown: 0, step: 'email' });
        expect(useUiStore.getState().isLoginPanelOpen).toBe(false);
    });
});

describe('verifying', () => {
    it('refuses anything but six digits', async () => {
        await codeStep();
        useLoginFlow.setState({ cells: ['1', '2', '3', '', '5', '6'] });
        await verifyCode();
        expect(flow().error).toBe('请输入 6 位数字验证码');
        expect(shell.commands()).not.toContain('auth_verify_email_code');
    });

    it('without a pending verification asks for a new code', async () => {
        await codeStep();
        useAuthStore.getState().clearVerification();
        await verifyCode('123456');
        expect(flow()).toMatchObject({ step: 'email', error: '验证码已失效，请重新发送' });
    });

    it('counts down the tries and after the fifth failure starts over', async () => {
        shell.reject('auth_verify_email_code', '[INVALID_CODE] invalid code');
        await codeStep();
        const messages: (string | null)[] = [];
        for (let i = 0; i < 4; i += 1) {
            await verifyCode('000000');
            messages.push(flow().error);
        }
        expect(messages).toEqual([
            '验证码错误（还可尝试 4 次）',
            '验证码错误（还可尝试 3 次）',
            '验证码错误（还可尝试 2 次）',
            '验证码错误（还可尝试 1 次）',
        ]);
        await verifyCode('000000');
        expect(flow()).toMatchObject({
            step: 'email',
            error: '验证失败次数过多，请重新获取验证码',
            attempts: 0,
            countdown: 0,
        });
        expect(useAuthStore.getState().verificationId).toBeNull();
    });

    it('shows the message of a failure raised by the page itself', async () => {
        await codeStep();
        const real = useAuthStore.getState().verifyCode;
        useAuthStore.setState({
            verifyCode: () => Promise.reject(new Error('请先登录')),
        });
        await verifyCode('123456');
        expect(flow().error).toBe('请先登录');
        useAuthStore.setState({ verifyCode: real });
    });
});

describe('after a sign-in', () => {
    it('welcomes back, adopts the known occupations and opens the waiting panel after 2 s', async () => {
        useUiStore.setState({ resumePanelAfterAuth: 'news' });
        await codeStep();
        await verifyCode('123456');
        expect(shell.calls.find((c) => c.cmd === 'auth_verify_email_code')!.args).toEqual({
            verificationId: 'v1',
            code: '123456',
            email: 'lin@example.com',
        });
        expect(useToastStore.getState().text).toBe('欢迎回来');
        expect(shell.commands()).toContain('get_user_profile');

        await vi.advanceTimersByTimeAsync(1_999);
        expect(useUiStore.getState().isLoginPanelOpen).toBe(true);
        await vi.advanceTimersByTimeAsync(1);
        expect(useUiStore.getState()).toMatchObject({
            isLoginPanelOpen: false,
            activePanel: 'news',
            resumePanelAfterAuth: null,
            selectedOccupations: ['developer'],
        });
        expect(flow()).toMatchObject({ step: 'email', cells: ['', '', '', '', '', ''] });
    });

    it('waits for a slow profile with "preparing", unless the user goes on', async () => {
        let answer: (value: unknown) => void = () => undefined;
        shell.handle('get_user_profile', () => new Promise((resolve) => (answer = resolve)));
        await codeStep();
        await verifyCode('123456');
        await vi.advanceTimersByTimeAsync(2_000);
        expect(flow().step).toBe('preparing');
        expect(useUiStore.getState().isLoginPanelOpen).toBe(true);

        skipPreparing();
        expect(useUiStore.getState().isLoginPanelOpen).toBe(false);
        useUiStore.getState().openPanel('tools');

        answer({ exists: true, profile: { selectedOccupations: ['finance'] } });
        await vi.advanceTimersByTimeAsync(0);
        expect(useUiStore.getState()).toMatchObject({
            activePanel: 'tools',
            selectedOccupations: ['finance'],
        });
    });

    it('a failed profile read is logged and the panel closes as usual', async () => {
        const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
        shell.reject('get_user_profile', 'offline');
        await codeStep();
        await verifyCode('123456');
        await vi.advanceTimersByTimeAsync(2_000);
        expect(useUiStore.getState().isLoginPanelOpen).toBe(false);
        expect(warn).toHaveBeenCalledWith('getUserProfile failed', 'offline');
        warn.mockRestore();
    });
});
