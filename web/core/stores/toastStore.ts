import { useEffect } from 'react';
import { create } from 'zustand';

export interface ToastState {
    /** The toast line's current text. */
    text: string | null;
    /** Raised by every toast, so the same text shown twice restarts its time. */
    seq: number;
    show(text: string): void;
    clear(): void;
}

/** The bar's one toast line; every part of the page writes to it. */
export const useToastStore = create<ToastState>()((set, get) => ({
    text: null,
    seq: 0,
    show(text) {
        set({ text, seq: get().seq + 1 });
    },
    clear() {
        set({ text: null });
    },
}));

export function showToast(text: string): void {
    useToastStore.getState().show(text);
}

export type ToastKind = 'error' | 'success' | 'default';

export const TOAST_MS = 2_800;

// Words that report a failure make a text an error whatever else it says ("已被占用" holds
// the success word "已"), so they are tested first.
const ERROR_WORDS = [
    '失败',
    '出错',
    '错误',
    '无法',
    '占用',
    '不可用',
    '已失效',
    '过多',
    '丢失',
    '请先',
    '不能',
    '至少',
    '最多',
    '检查',
];
const SUCCESS_WORDS = ['已', '成功', '完成', '保存', '标为', '删除', '更新', '就绪'];

export function classifyToast(text: string): ToastKind {
    const trimmed = text.trim();
    if (ERROR_WORDS.some((word) => trimmed.includes(word))) return 'error';
    if (SUCCESS_WORDS.some((word) => trimmed.includes(word))) return 'success';
    return 'default';
}

export interface ToastLine {
    text: string;
    kind: ToastKind;
}

/**
 * The toast line as the page root shows it: each text stays 2,800 ms from its own start.
 * While `held` (the update banner shows) the toast is neither shown nor cleared; its time
 * starts when the hold ends.
 */
export function useToastLine(held = false): ToastLine | null {
    const text = useToastStore((state) => state.text);
    const seq = useToastStore((state) => state.seq);

    useEffect(() => {
        if (held || text === null) return;
        const timer = setTimeout(() => useToastStore.getState().clear(), TOAST_MS);
        return () => clearTimeout(timer);
    }, [held, text, seq]);

    if (held || text === null) return null;
    return { text, kind: classifyToast(text) };
}
