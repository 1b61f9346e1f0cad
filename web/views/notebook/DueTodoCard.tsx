import { Circle } from 'lucide-react';
import type { Memo } from '../../core/work/types';
import { useWorkStore } from '../../core/work/workStore';
import { dayDiff } from '../dates';
import { EmptyState, LoadingState, useRowsDrawn } from '../panel';
import { CalendarSection } from './CalendarSection';
import { monthDay } from './countdownStatus';
import { UnsyncedBadge } from './UnsyncedBadge';

export const SIGNED_OUT_DUE_TEXT = '登录后就能看到今天和近 3 天到期的待办';

const MUTED = 'text-(--color-zemlo-memo-ink-muted)';

function dueText(due: string, today: string): string {
    const days = dayDiff(today, due);
    if (days === 0) return '今天到期';
    if (days === 1) return '明天到期';
    return `${days} 天后到期`;
}

interface Props {
    uid: string | null;
    /** The date the window of due todos starts at. */
    today: string;
    loading: boolean;
    /** All todos due in the window, and those the search leaves. */
    due: readonly (Memo & { dueDate: string })[];
    shown: readonly (Memo & { dueDate: string })[];
    isPending(id: string): boolean;
    onGoTodo?: () => void;
}

/** Open todos due today and in the next three days. */
export function DueTodoCard({ uid, today, loading, due, shown, isPending, onGoTodo }: Props) {
    const drawn = useRowsDrawn(shown.length);
    let body;
    if (uid === null) {
        body = <p className={`m-0 text-zemlo-t4 ${MUTED}`}>{SIGNED_OUT_DUE_TEXT}</p>;
    } else if (loading) {
        body = <LoadingState />;
    } else if (due.length === 0) {
        body = (
            <EmptyState
                reason="近 3 天没有到期待办"
                actionLabel={onGoTodo ? '去待办设置到期日' : undefined}
                onAction={onGoTodo}
            />
        );
    } else if (shown.length === 0) {
        body = <p className={`m-0 text-zemlo-t4 ${MUTED}`}>没有找到这条待办，换个词试试</p>;
    } else {
        body = (
            <ul aria-label="到期待办" className="m-0 flex list-none flex-col gap-1 p-0">
                {shown.slice(0, drawn).map((todo) => (
                    // Out of sight, a row skips layout and paint (as the reminders do).
                    <li
                        key={todo.id}
                        className="flex items-start gap-2 py-1 [contain-intrinsic-size:auto_56px] [content-visibility:auto]"
                    >
                        <button
                            type="button"
                            aria-label="标为已完成"
                            onClick={() =>
                                useWorkStore.getState().enqueueUpdateMemo(uid, 'todo', todo.id, { isDone: true })
                            }
                            className={`mt-0.5 flex size-5 shrink-0 items-center justify-center border-0 bg-transparent p-0 ${MUTED}`}
                        >
                            <Circle size={16} strokeWidth={1.75} aria-hidden="true" />
                        </button>
                        <div className="min-w-0 flex-1">
                            <p className="zemlo-break-text m-0 text-zemlo-t3 text-(--color-zemlo-memo-ink)">
                                {todo.content}
                                <UnsyncedBadge show={isPending(todo.id)} />
                            </p>
                            <p className={`m-0 text-zemlo-t5 ${MUTED}`}>
                                {monthDay(todo.dueDate)} · {dueText(todo.dueDate, today)}
                            </p>
                        </div>
                    </li>
                ))}
            </ul>
        );
    }
    return <CalendarSection title="待办提醒">{body}</CalendarSection>;
}
