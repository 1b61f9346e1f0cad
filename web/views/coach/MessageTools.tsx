import { useEffect, useRef, useState } from 'react';
import { invokeCreateMemo } from '../../core/commands/createMemo';
import { describeNativeError } from '../../core/describeNativeError';
import { writeClipboardText } from '../../core/shell/clipboard';
import { useUiStore } from '../../core/stores/uiStore';
import { memoText } from './chatSession';

export const TOOL_LABEL_MS = 1_500;

/** A button label that falls back to its resting text after a while; each has its own timer. */
function useFlashLabel(): [string | null, (text: string) => void] {
    const [label, setLabel] = useState<string | null>(null);
    const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
    useEffect(
        () => () => {
            if (timer.current !== null) clearTimeout(timer.current);
        },
        [],
    );
    const flash = (text: string) => {
        if (timer.current !== null) clearTimeout(timer.current);
        setLabel(text);
        timer.current = setTimeout(() => {
            timer.current = null;
            setLabel(null);
        }, TOOL_LABEL_MS);
    };
    return [label, flash];
}

function openSignIn(): void {
    const ui = useUiStore.getState();
    ui.setResumePanelAfterAuth('chat');
    ui.openPanel('login');
}

function failureText(reason: unknown): string {
    if (reason instanceof Error) return reason.message.trim();
    return typeof reason === 'string' ? reason.trim() : '';
}

export function MessageTools({
    content,
    userQuestion,
    uid,
}: {
    content: string;
    userQuestion: string;
    uid: string;
}) {
    const [copyLabel, flashCopy] = useFlashLabel();
    const [saveLabel, flashSave] = useFlashLabel();
    const [saving, setSaving] = useState(false);

    const copy = async () => {
        const text = content.trim();
        if (text === '') return;
        try {
            await writeClipboardText(text);
            flashCopy('已复制');
        } catch {
            flashCopy('复制失败');
        }
    };

    const save = async () => {
        const text = memoText(userQuestion, content);
        if (text === '' || saving) return;
        setSaving(true);
        try {
            await invokeCreateMemo({ content: text, intentType: 'note', uid });
            flashSave('已存到记事');
        } catch (reason) {
            const failure = failureText(reason);
            if (failure.includes('请先登录')) openSignIn();
            else flashSave(describeNativeError(failure));
        } finally {
            setSaving(false);
        }
    };

    return (
        <div
            role="group"
            aria-label="消息操作"
            className="mt-1.5 flex justify-end gap-1 transition-opacity min-[700px]:opacity-70 min-[700px]:group-focus-within:opacity-100 min-[700px]:group-hover:opacity-100"
        >
            <button type="button" className="zemlo-btn zemlo-btn-text px-1.5 py-0.5 text-zemlo-t5" onClick={() => void copy()}>
                {copyLabel ?? '复制'}
            </button>
            {uid.trim() !== '' ? (
                <button
                    type="button"
                    disabled={saving}
                    className="zemlo-btn zemlo-btn-text px-1.5 py-0.5 text-zemlo-t5"
                    onClick={() => void save()}
                >
                    {saveLabel ?? '存到记事'}
                </button>
            ) : (
                <button type="button" className="zemlo-btn zemlo-btn-text px-1.5 py-0.5 text-zemlo-t5 underline" onClick={openSignIn}>
                    去登录
                </button>
            )}
        </div>
    );
}
