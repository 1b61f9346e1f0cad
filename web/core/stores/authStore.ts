import { create } from 'zustand';
import { invokeAuthGetCurrentUser } from '../commands/authGetCurrentUser';
import { invokeAuthLogout } from '../commands/authLogout';
import { invokeAuthSendEmailCode } from '../commands/authSendEmailCode';
import { invokeAuthVerifyEmailCode } from '../commands/authVerifyEmailCode';
import type { AuthUser, SendEmailCodeResult } from '../commands/types';
import { isRecord } from '../storage';
import { showToast, useToastStore } from './toastStore';
import { useUiStore } from './uiStore';

export interface AuthState {
    user: AuthUser | null;
    /** The start-up question for the signed-in user is running. */
    isLoading: boolean;
    verificationId: string | null;
    pendingEmail: string | null;

    init(): Promise<void>;
    sendCode(email: string): Promise<SendEmailCodeResult>;
    verifyCode(email: string, code: string, verificationId: string): Promise<AuthUser>;
    logout(): Promise<void>;
    clearVerification(): void;
}

function asUser(answer: unknown): AuthUser | null {
    if (!isRecord(answer) || typeof answer.uid !== 'string' || answer.uid.trim() === '') {
        return null;
    }
    return answer as unknown as AuthUser;
}

function welcome(user: AuthUser): string | null {
    if (user.isNewUser === true) return '欢迎加入 Zemlo';
    if (user.isNewUser === false) return '欢迎回来';
    return null;
}

export const useAuthStore = create<AuthState>()((set) => ({
    user: null,
    isLoading: true,
    verificationId: null,
    pendingEmail: null,

    async init() {
        set({ isLoading: true });
        try {
            const answer = await invokeAuthGetCurrentUser();
            set({ user: asUser(answer), isLoading: false });
        } catch {
            set({ user: null, isLoading: false });
        }
    },

    async sendCode(email) {
        const address = email.trim();
        const answer = await invokeAuthSendEmailCode(address);
        set({ verificationId: answer.verificationId, pendingEmail: address });
        return answer;
    },

    async verifyCode(email, code, verificationId) {
        const answer = await invokeAuthVerifyEmailCode(verificationId, code.trim(), email.trim());
        set({ user: answer, verificationId: null, pendingEmail: null });
        const toast = welcome(answer);
        if (toast === null) useToastStore.getState().clear();
        else showToast(toast);
        return answer;
    },

    async logout() {
        await invokeAuthLogout();
        useUiStore.getState().closePanels();
        set({ user: null, verificationId: null, pendingEmail: null });
    },

    clearVerification() {
        set({ verificationId: null, pendingEmail: null });
    },
}));
