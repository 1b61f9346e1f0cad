import { useState } from 'react';
import type { CoachAction } from '../../core/commands/chatWithAi';
import { invokeDeleteMemo } from '../../core/commands/deleteMemo';
import { invokeUpdateMemo } from '../../core/commands/updateMemo';
import { showToast } from '../../core/stores/toastStore';
import { useUiStore } from '../../core/stores/uiStore';
import { ACTION_FAILED, actionKey } from './chatSession';

function labelOf(action: CoachAction): string {
    const label = (action.label ?? '').trim() || '待办';
    if (action.type === 'complete_todo') return `标完成：${label}`;
    if (action.type === 'delete_todo') return `删除：${label}`;
    const draft = (action.draftTitle ?? '').trim();
    return draft === '' ? '改写目标' : `改写目标：${draft}`;
}

/** Runs one action; true when it was carried out. */
async function perform(action: CoachAction, uid: string): Promise<boolean> {
    const memoId = (action.memoId ?? '').trim();
    if (action.type === 'complete_todo' && memoId !== '') {
        await invokeUpdateMemo({ id: memoId, isDone: true, uid });
        showToast('已标为完成');
        return true;
    }
    if (action.type === 'delete_todo' && memoId !== '') {
        await invokeDeleteMemo(memoId, uid);
        showToast('已删除待办');
        return true;
    }
    if (action.type === 'rewrite_goal') {
        const ui = useUiStore.getState();
        ui.setMemoTabRequest('goal');
        ui.openPanel('memo');
        showToast('已打开目标页，可直接改');
        return true;
    }
    return false;
}

export function CoachActions({ actions, uid }: { actions: CoachAction[] | undefined; uid: string }) {
    const [handled, setHandled] = useState<ReadonlySet<string>>(new Set());
    const [running, setRunning] = useState<string | null>(null);
    if (!actions || actions.length === 0) return null;

    const press = async (action: CoachAction, key: string) => {
        if (running !== null || handled.has(key)) return;
        if (uid.trim() === '') {
            showToast('先登录才能继续');
            return;
        }
        setRunning(key);
        try {
            if (await perform(action, uid)) setHandled((set) => new Set(set).add(key));
        } catch (error) {
            const message = error instanceof Error ? error.message.trim() : '';
            showToast(message || ACTION_FAILED);
        } finally {
            setRunning(null);
        }
    };

    return (
        <div className="mt-2 flex flex-wrap gap-1.5">
            {actions.map((action, index) => {
                const key = actionKey(action, index);
                const done = handled.has(key);
                const style = done
                    ? 'zemlo-btn-muted'
                    : action.type === 'complete_todo'
                      ? 'zemlo-btn-primary'
                      : 'zemlo-btn-ghost';
                return (
                    <button
                        key={key}
                        type="button"
                        disabled={done || running !== null}
                        onClick={() => void press(action, key)}
                        className={`zemlo-btn ${style} px-2.5 py-1 text-zemlo-t4`}
                    >
                        {done ? '已处理' : running === key ? '处理中…' : labelOf(action)}
                    </button>
                );
            })}
        </div>
    );
}
