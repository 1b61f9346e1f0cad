import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { currentUserId, requireUserId } from '../session';
import { showAuthToast, useAuthStore } from './authStore';
import { classifyToast, TOAST_MS, useToastLine } from './toast';
import { useUiStore } from './uiStore';

const auth = () => useAuthStore.getState();
const user = { uid: 'u1', email: 'a@b.c', isNewUser: false };

let shell: FakeShell;

beforeEach(() => {
    useAuthStore.setState(useAuthStore.getInitialState());
    useUiStore.setState(useUiStore.getInitialState());
    shell = installFakeShell();
});

afterEach(() => {
    shell.uninstall();
    vi.useRealTimers();
});

describe('the signed-in user', () => {
    it.each([
        ['a user', user, user],
        ['signed out', null, null],
        ['an answer without a uid', { email: 'x' }, null],
    ])('init with %s', async (_name, answer, expected) => {
        shell.answer('auth_get_current_user', answer);
        const pending = auth().init();
        expect(auth().isLoading).toBe(true);
        await pending;
        expect(auth()).toMatchObject({ user: expected, isLoading: false });
    });

    it('init never rejects: a failure reads as signed out', async () => {
        useAuthStore.setState({ user });
        shell.reject('auth_get_current_user', '读取会话失败');
        await expect(auth().init()).resolves.toBeUndefined();
        expect(auth()).toMatchObject({ user: null, isLoading: false });
    });

    it('currentUserId and requireUserId follow the store', () => {
        expect(currentUserId()).toBeNull();
        expect(() => requireUserId()).toThrow(new Error('请先登录'));
        useAuthStore.setState({ user });
        expect(currentUserId()).toBe('u1');
        expect(requireUserId()).toBe('u1');
    });
});

describe('sign-in by e-mail code', () => {
    it('sendCode sends the trimmed address and keeps the verification', async () => {
        shell.answer('auth_send_email_code', {
            verificationId: 'v1',
            expiresIn: 600,
            isUser: true,
        });
        await expect(auth().sendCode('  a@b.c ')).resolves.toMatchObject({ verificationId: 'v1' });
        expect(shell.calls[0]!.args).toEqual({ email: 'a@b.c' });
        expect(auth()).toMatchObject({ verificationId: 'v1', pendingEmail: 'a@b.c' });
    });

    it('a failed sendCode rejects with the native text and changes nothing', async () => {
        shell.reject('auth_send_email_code', '发送过于频繁');
        await expect(auth().sendCode('a@b.c')).rejects.toBe('发送过于频繁');
        expect(auth()).toMatchObject({ verificationId: null, pendingEmail: null });
    });

    it.each([
        [true, '欢迎加入 Zemlo'],
        [false, '欢迎回来'],
        [undefined, null],
    ])('verifyCode for isNewUser %s greets with %s', async (isNewUser, toast) => {
        useAuthStore.setState({ verificationId: 'v1', pendingEmail: 'a@b.c', authToast: 'old' });
        shell.answer('auth_verify_email_code', { uid: 'u1', email: 'a@b.c', isNewUser });
        await auth().verifyCode(' a@b.c ', ' 123456 ', 'v1');
        expect(shell.calls[0]!.args).toEqual({
            verificationId: 'v1',
            code: '123456',
            email: 'a@b.c',
        });
        expect(auth()).toMatchObject({
            user: { uid: 'u1' },
            verificationId: null,
            pendingEmail: null,
            authToast: toast,
        });
    });

    it('a failed verifyCode changes nothing', async () => {
        useAuthStore.setState({ verificationId: 'v1', pendingEmail: 'a@b.c' });
        shell.reject('auth_verify_email_code', '验证码错误');
        await expect(auth().verifyCode('a@b.c', '1', 'v1')).rejects.toBe('验证码错误');
        expect(auth()).toMatchObject({ user: null, verificationId: 'v1', pendingEmail: 'a@b.c' });
    });

    it('logout closes every panel and forgets the user only when the command succeeds', async () => {
        useAuthStore.setState({ user, verificationId: 'v1' });
        useUiStore.getState().openPanel('chat');

        shell.reject('auth_logout', '退出失败');
        await expect(auth().logout()).rejects.toBe('退出失败');
        expect([auth().user, useUiStore.getState().activePanel]).toEqual([user, 'chat']);

        shell.answer('auth_logout', null);
        await auth().logout();
        expect(auth()).toMatchObject({ user: null, verificationId: null, pendingEmail: null });
        expect(useUiStore.getState().activePanel).toBe('none');
    });
});

describe('classifyToast', () => {
    it.each([
        ['更新失败，请稍后再试', 'error'],
        ['请先登录', 'error'],
        ['  最多 5 个  ', 'error'],
        // failure words win over the success words beside them
        ['Alt+Space 已被占用，换一个快捷键后再试', 'error'],
        ['验证码已失效，请重新发送', 'error'],
        ['验证失败次数过多，请重新获取验证码', 'error'],
        ['更新服务器暂时不可用，请稍后再试', 'error'],
        ['已保存，但无法同步', 'error'],
        ['本地存储已满，未同步的内容可能丢失', 'error'],
        ['更新出错', 'error'],
        ['保存错误', 'error'],
        ['已是最新版本', 'success'],
        ['保存好了', 'success'],
        ['目录已更新到 v2', 'success'],
        ['新版本就绪', 'success'],
        ['欢迎回来', 'default'],
        ['欢迎加入 Zemlo', 'default'],
        ['', 'default'],
    ])('%s is %s', (text, kind) => {
        expect(classifyToast(text)).toBe(kind);
    });
});

describe('the toast line', () => {
    beforeEach(() => {
        vi.useFakeTimers();
    });

    const advance = (ms: number) =>
        act(() => {
            vi.advanceTimersByTime(ms);
        });

    it('shows a text 2,800 ms; a newer text runs from its own start', () => {
        const { result } = renderHook(() => useToastLine());
        act(() => showAuthToast('已保存'));
        expect(result.current).toEqual({ text: '已保存', kind: 'success' });

        advance(2_000);
        act(() => showAuthToast('保存失败'));
        advance(TOAST_MS - 1);
        expect(result.current).toEqual({ text: '保存失败', kind: 'error' });
        advance(1);
        expect(result.current).toBeNull();
        expect(auth().authToast).toBeNull();
    });

    it('the same text shown again restarts its time', () => {
        const { result } = renderHook(() => useToastLine());
        act(() => showAuthToast('欢迎回来'));
        advance(2_000);
        act(() => showAuthToast('欢迎回来'));
        advance(2_000);
        expect(result.current?.text).toBe('欢迎回来');
        advance(800);
        expect(result.current).toBeNull();
    });

    it('while held it is neither shown nor cleared; its time starts on release', () => {
        const { result, rerender } = renderHook(({ held }) => useToastLine(held), {
            initialProps: { held: true },
        });
        act(() => showAuthToast('检查更新失败'));
        advance(10_000);
        expect(result.current).toBeNull();
        expect(auth().authToast).toBe('检查更新失败');

        rerender({ held: false });
        expect(result.current).toEqual({ text: '检查更新失败', kind: 'error' });
        advance(TOAST_MS - 1);
        expect(result.current).not.toBeNull();
        advance(1);
        expect(result.current).toBeNull();
    });
});
