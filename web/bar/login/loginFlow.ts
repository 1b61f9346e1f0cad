import { create } from 'zustand';
import { invokeGetUserProfile } from '../../core/commands/getUserProfile';
import { invokeWindowClearFloatGuard } from '../../core/commands/windowClearFloatGuard';
import { errorText } from '../../core/invoke';
import { knownOccupationIds } from '../../core/preferences/options';
import { useAuthStore } from '../../core/stores/authStore';
import { useUiStore } from '../../core/stores/uiStore';

export const CODE_LENGTH = 6;
export const RESEND_AFTER_S = 60;
export const MAX_ATTEMPTS = 5;
export const CLOSE_AFTER_SIGN_IN_MS = 2_000;
export const CELL_FOCUS_DELAY_MS = 50;
const EMAIL_PATTERN = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export type LoginStep = 'email' | 'code' | 'preparing';

export interface LoginFlowState {
    step: LoginStep;
    email: string;
    cells: string[];
    /** Seconds until a code may be requested again. */
    countdown: number;
    busy: boolean;
    error: string | null;
    attempts: number;
    /** Signed in; the panel closes once the profile is read and 2 s have passed. */
    signedIn: boolean;
}

const emptyCells = () => Array.from({ length: CODE_LENGTH }, () => '');

export const useLoginFlow = create<LoginFlowState>()(() => ({
    step: 'email',
    email: '',
    cells: emptyCells(),
    countdown: 0,
    busy: false,
    error: null,
    attempts: 0,
    signedIn: false,
}));

const set = (patch: Partial<LoginFlowState>) => useLoginFlow.setState(patch);
const get = () => useLoginFlow.getState();

export function isValidEmail(text: string): boolean {
    return EMAIL_PATTERN.test(text.trim());
}

// ---- focus of the digit cells: the panel registers how to focus a cell -------------------

let focusCellNow: (index: number) => void = () => undefined;

export function registerCellFocus(focus: (index: number) => void): () => void {
    focusCellNow = focus;
    return () => {
        if (focusCellNow === focus) focusCellNow = () => undefined;
    };
}

function focusCellSoon(index: number): void {
    window.setTimeout(() => focusCellNow(index), CELL_FOCUS_DELAY_MS);
}

// ---- resend countdown: keeps running while the panel is closed ----------------------------

let ticker: number | undefined;

function startCountdown(): void {
    set({ countdown: RESEND_AFTER_S });
    if (ticker !== undefined) return;
    ticker = window.setInterval(() => {
        const left = Math.max(0, get().countdown - 1);
        set({ countdown: left });
        if (left === 0) stopCountdown();
    }, 1_000);
}

function stopCountdown(): void {
    window.clearInterval(ticker);
    ticker = undefined;
}

// ---- the steps ---------------------------------------------------------------------------

let generation = 0;
let skipped = false;

/** Each opening starts at the address; the address and a running countdown stay. */
export function loginPanelOpened(): void {
    set({ step: 'email', cells: emptyCells(), error: null, attempts: 0, signedIn: false });
    invokeWindowClearFloatGuard().catch(() => undefined);
}

export function setEmail(email: string): void {
    set({ email });
}

export async function sendCode(): Promise<void> {
    if (get().busy) return;
    const address = get().email.trim();
    if (!isValidEmail(address)) {
        set({ error: '请输入有效的邮箱地址' });
        return;
    }
    set({ busy: true, error: null });
    try {
        await useAuthStore.getState().sendCode(address);
        set({ step: 'code', cells: emptyCells(), attempts: 0 });
        startCountdown();
        focusCellSoon(0);
    } catch (error) {
        set({ error: errorText(error) });
    } finally {
        set({ busy: false });
    }
}

export function backToEmail(): void {
    set({ step: 'email', error: null });
}

function resetPanel(): void {
    stopCountdown();
    set({
        step: 'email',
        cells: emptyCells(),
        countdown: 0,
        error: null,
        attempts: 0,
        busy: false,
        signedIn: false,
    });
}

/** Leaves the panel; after a sign-in the panel that asked for it opens. */
export function leaveLoginPanel(afterSignIn: boolean): void {
    resetPanel();
    useAuthStore.getState().clearVerification();
    const ui = useUiStore.getState();
    const resume = ui.resumePanelAfterAuth;
    ui.setResumePanelAfterAuth(null);
    if (afterSignIn && resume !== null && resume !== 'none' && resume !== 'login') {
        ui.openPanel(resume);
    } else {
        ui.closePanels();
    }
}

/** The cancel button: the panel closes; a sign-in already made stays. */
export function cancelLogin(): void {
    if (get().signedIn) skipped = true;
    leaveLoginPanel(false);
}

// The panel may have been closed some other way meanwhile (Escape, another panel): then only
// the flow is reset, and whatever the user opened since stays open.
function finishSignIn(): void {
    if (useUiStore.getState().isLoginPanelOpen) leaveLoginPanel(true);
    else resetPanel();
}

/** Escape or a press outside the panel while it prepares: go on without waiting. */
export function skipPreparing(): void {
    if (get().step !== 'preparing') return;
    skipped = true;
    leaveLoginPanel(true);
}

function adoptOccupations(selected: unknown): void {
    const known = knownOccupationIds(selected);
    if (known.length > 0) useUiStore.getState().setSelectedOccupations(known);
}

async function afterSignIn(uid: string): Promise<void> {
    const mine = ++generation;
    skipped = false;
    let settled = false;
    const reading = invokeGetUserProfile(uid);
    reading.then(
        () => (settled = true),
        () => (settled = true),
    );
    await new Promise((resolve) => window.setTimeout(resolve, CLOSE_AFTER_SIGN_IN_MS));
    if (mine !== generation) return;
    if (!settled) set({ step: 'preparing' });
    try {
        const profile = await reading;
        if (mine !== generation) return;
        adoptOccupations(profile?.profile?.selectedOccupations);
        if (!skipped) finishSignIn();
    } catch (error) {
        console.warn('getUserProfile failed', error);
        if (mine !== generation || skipped) return;
        finishSignIn();
    }
}

export async function verifyCode(pasted?: string): Promise<void> {
    if (get().busy) return;
    const code = (pasted ?? get().cells.join('')).trim();
    if (!/^\d{6}$/.test(code)) {
        set({ error: '请输入 6 位数字验证码' });
        return;
    }
    const auth = useAuthStore.getState();
    const verificationId = auth.verificationId;
    if (!verificationId) {
        set({ error: '验证码已失效，请重新发送', step: 'email' });
        return;
    }
    set({ busy: true, error: null });
    try {
        const user = await auth.verifyCode(get().email.trim(), code, verificationId);
        stopCountdown();
        set({ cells: emptyCells(), countdown: 0, attempts: 0, signedIn: true });
        void afterSignIn(user.uid);
    } catch (error) {
        const attempts = get().attempts + 1;
        if (attempts >= MAX_ATTEMPTS) {
            useAuthStore.getState().clearVerification();
            stopCountdown();
            set({
                error: '验证失败次数过多，请重新获取验证码',
                step: 'email',
                cells: emptyCells(),
                countdown: 0,
                attempts: 0,
            });
        } else {
            // Native rejections are plain texts, so those show the tries left.
            const message =
                error instanceof Error
                    ? error.message
                    : `验证码错误（还可尝试 ${MAX_ATTEMPTS - attempts} 次）`;
            set({ error: message, attempts, cells: emptyCells() });
            focusCellSoon(0);
        }
    } finally {
        set({ busy: false });
    }
}

// ---- the digit cells ---------------------------------------------------------------------

/** A change of one cell: only the digit just typed stays; a digit moves on to the next cell. */
export function typeInCell(index: number, raw: string): void {
    const cells = [...get().cells];
    const old = cells[index] ?? '';
    const digits = raw.replace(/\D/g, '');
    if (digits === old) return;
    const typed = digits.length <= 1 ? digits : (digits.replace(old, '') || digits).slice(-1);
    cells[index] = typed;
    set({ cells });
    if (typed === '') return;
    if (index < CODE_LENGTH - 1) {
        focusCellNow(index + 1);
    } else if (cells.every((cell) => /^\d$/.test(cell))) {
        void verifyCode();
    }
}

export function keyInCell(index: number, key: string): boolean {
    if (key === 'Enter') {
        void verifyCode();
        return true;
    }
    if (key === 'Backspace' && (get().cells[index] ?? '') === '' && index > 0) {
        focusCellNow(index - 1);
        return true;
    }
    return false;
}

/** Fills the cells from the first with the pasted digits; six of them verify at once. */
export function pasteCode(text: string): boolean {
    const digits = text.replace(/\D/g, '').slice(0, CODE_LENGTH);
    if (digits === '') return false;
    const cells = emptyCells().map((_, i) => digits[i] ?? '');
    set({ cells });
    focusCellNow(Math.min(digits.length, CODE_LENGTH - 1));
    if (digits.length === CODE_LENGTH) void verifyCode(digits);
    return true;
}

/** Forgets the page-wide flow; for tests that start from a fresh page. */
export function resetLoginFlow(): void {
    stopCountdown();
    generation += 1;
    skipped = false;
    useLoginFlow.setState({
        step: 'email',
        email: '',
        cells: emptyCells(),
        countdown: 0,
        busy: false,
        error: null,
        attempts: 0,
        signedIn: false,
    });
}
