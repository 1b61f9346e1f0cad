import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { currentUserId, requireUserId } from '../session';
import { useAuthStore } from './authStore';
import { useToastStore } from './toastStore';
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
        useAuthStore.setState({ verificationId: 'v1', pendingEmail: 'a@b.c' });
        useToastStore.getState().show('old');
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
        });
        expect(useToastStore.getState().text).toBe(toast);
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
