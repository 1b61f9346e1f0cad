import { useEffect } from 'react';
import { useAuthStore } from './authStore';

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
    const text = useAuthStore((state) => state.authToast);
    const seq = useAuthStore((state) => state.authToastSeq);

    useEffect(() => {
        if (held || text === null) return;
        const timer = setTimeout(() => useAuthStore.getState().clearAuthToast(), TOAST_MS);
        return () => clearTimeout(timer);
    }, [held, text, seq]);

    if (held || text === null) return null;
    return { text, kind: classifyToast(text) };
}
