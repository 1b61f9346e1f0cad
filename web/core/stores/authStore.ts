import { create } from 'zustand';
import { invokeAuthGetCurrentUser } from '../commands/authGetCurrentUser';
import { invokeAuthLogout } from '../commands/authLogout';
import { invokeAuthSendEmailCode } from '../commands/authSendEmailCode';
import { invokeAuthVerifyEmailCode } from '../commands/authVerifyEmailCode';
import type { AuthUser, SendEmailCodeResult } from '../commands/types';
import { isRecord } from '../storage';
import { useUiStore } from './uiStore';

export interface AuthState {
    user: AuthUser | null;
    /** The start-up question for the signed-in user is running. */
    isLoading: boolean;
    verificationId: string | null;
    pendingEmail: string | null;
    authToast: string | null;
    /** Raised by every toast, so the same text shown twice restarts its time. */
    authToastSeq: number;

    init(): Promise<void>;
    sendCode(email: string): Promise<SendEmailCodeResult>;
    verifyCode(email: string, code: string, verificationId: string): Promise<AuthUser>;
    logout(): Promise<void>;
    clearVerification(): void;
    showAuthToast(text: string): void;
    clearAuthToast(): void;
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

export const useAuthStore = create<AuthState>()((set, get) => ({
    user: null,
    isLoading: true,
    verificationId: null,
    pendingEmail: null,
    authToast: null,
    authToastSeq: 0,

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
        const toast = welcome(answer);
        set((state) => ({
            user: answer,
            verificationId: null,
            pendingEmail: null,
            authToast: toast,
            authToastSeq: toast === null ? state.authToastSeq : state.authToastSeq + 1,
        }));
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

    showAuthToast(text) {
        set({ authToast: text, authToastSeq: get().authToastSeq + 1 });
    },

    clearAuthToast() {
        set({ authToast: null });
    },
}));

/** The bar's one toast line; any part of the page may call it. */
export function showAuthToast(text: string): void {
    useAuthStore.getState().showAuthToast(text);
}
