import { Circle, SquareCheck, Trash } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { showToast } from '../../core/stores/toastStore';
import { useUiStore } from '../../core/stores/uiStore';
import { recordUsage } from '../../core/usage';
import type { Memo } from '../../core/work/types';
import { firstRecordId, useWorkStore } from '../../core/work/workStore';
import { EmptyState, ListItemHighlight, LoadingState, useListNavigation, useRowsDrawn } from '../panel';
import { DueDateEditor } from './DueDateEditor';
import { rememberMemoIntent } from './memoIntent';
import { memoContent, relativeCreatedTime, sortMemos } from './memoText';
import { UnsyncedBadge, usePendingIds } from './UnsyncedBadge';
import { useDrafts, type DraftActions } from './useDrafts';
import { useLoadMore, useMemoOpening } from './useMemoOpening';

export const EMPTY_TEXT_TOAST = '内容不能为空';

const work = () => useWorkStore.getState();

// Above the rows stand the bar, the tabs and the composer; a row is at least two lines high.
const ABOVE_ROWS_PX = 200;
const ROW_MIN_PX = 64;

/** As many todo rows as the panel can show: the first frame draws no more. */
function todosOnScreen(): number {
    // The window grows to the panel's stored height only after the panel's first draw.
    const height = Math.max(window.innerHeight, useUiStore.getState().expandedHeight);
    return Math.max(1, Math.ceil((height - ABOVE_ROWS_PX) / ROW_MIN_PX));
}

const isComposing = (event: KeyboardEvent) =>
    event.nativeEvent.isComposing || event.nativeEvent.keyCode === 229;

function TodoComposer({ uid }: { uid: string }) {
    const [text, setText] = useState('');
    const [due, setDue] = useState('');

    const save = () => {
        const content = text.trim();
        if (content === '') {
            showToast(EMPTY_TEXT_TOAST);
            return;
        }
        const dueDate = due.trim();
        const memo = work().enqueueCreateMemo({
            uid,
            content,
            kind: 'todo',
            dueDate: dueDate === '' ? null : dueDate,
            goalId: null,
        });
        setText('');
        setDue('');
        rememberMemoIntent(uid, 'todo');
        recordUsage('create_memo', memo.id);
    };

    return (
        <form
            className="flex flex-col gap-2"
            onSubmit={(event) => {
                event.preventDefault();
                save();
            }}
        >
            <textarea
                data-zemlo-first-field=""
                rows={3}
                value={text}
                onChange={(event) => setText(event.currentTarget.value)}
                onKeyDown={(event) => {
                    if (event.key !== 'Enter' || event.shiftKey || isComposing(event)) return;
                    event.preventDefault();
                    save();
                }}
                placeholder="写下待办…（Enter 保存）"
                aria-label="新待办"
                className="zemlo-field zemlo-notepad-field w-full text-zemlo-body leading-snug"
            />
            <div className="flex items-center gap-2">
                <label className="flex items-center gap-1.5 text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">
                    到期日
                    <input
                        type="date"
                        value={due}
                        onChange={(event) => setDue(event.currentTarget.value)}
                        className="zemlo-field py-1 text-zemlo-t4"
                    />
                </label>
                <button
                    type="submit"
                    disabled={text.trim() === ''}
                    className="zemlo-btn zemlo-btn-primary ml-auto"
                >
                    保存
                </button>
            </div>
        </form>
    );
}

interface RowProps {
    uid: string;
    memo: Memo;
    rowKey: string;
    draft: string | undefined;
    drafts: DraftActions;
    pending: boolean;
    active: boolean;
    pressed: boolean;
    editingDue: boolean;
    setEditingDue(key: string | null): void;
    onLeave(memo: Memo): void;
    boxRef(element: HTMLTextAreaElement | null): void;
}

function TodoRow(props: RowProps) {
    const { uid, memo, rowKey, draft, drafts, pending, active, pressed, editingDue } = props;
    const done = memo.isDone === true;
    const text = draft ?? memoContent(memo);
    const lines = text.split('\n').length;
    const due = typeof memo.dueDate === 'string' && memo.dueDate !== '' ? memo.dueDate : null;

    return (
        <ListItemHighlight active={active} pressed={pressed}>
            {/* Rows out of sight skip layout and paint: a long list costs the tab's frames only what shows. */}
            <div className="group flex items-start gap-2 rounded-zemlo-md px-2 py-1.5 [contain-intrinsic-size:auto_64px] [content-visibility:auto]">
                <button
                    type="button"
                    aria-label={done ? '标为未完成' : '标为已完成'}
                    onClick={() => work().enqueueUpdateMemo(uid, 'todo', memo.id, { isDone: !done })}
                    className="mt-1 flex size-5 shrink-0 items-center justify-center border-0 bg-transparent p-0 text-(--color-zemlo-memo-ink-muted)"
                >
                    {done ? (
                        <SquareCheck
                            size={18}
                            strokeWidth={2}
                            aria-hidden="true"
                            className="fill-(--zemlo-primary) text-white"
                        />
                    ) : (
                        <Circle size={18} strokeWidth={1.75} aria-hidden="true" />
                    )}
                </button>
                <div className="min-w-0 flex-1">
                    <textarea
                        ref={props.boxRef}
                        aria-label="待办内容"
                        rows={Math.min(8, Math.max(2, lines))}
                        value={text}
                        onChange={(event) => drafts.set(rowKey, event.currentTarget.value)}
                        onBlur={() => props.onLeave(memo)}
                        className={`zemlo-notepad-field zemlo-break-text block w-full border-0 bg-transparent p-0 text-zemlo-body leading-snug text-(--color-zemlo-memo-ink) outline-none ${done ? 'line-through opacity-60' : ''}`}
                    />
                    <div className="mt-0.5 flex items-center gap-2 text-zemlo-t5 text-(--color-zemlo-memo-ink-muted)">
                        <span>
                            {relativeCreatedTime(memo.createdAt)}
                            <UnsyncedBadge show={pending} />
                        </span>
                        {editingDue ? (
                            <DueDateEditor
                                initial={due ?? ''}
                                onSave={(value) => {
                                    work().enqueueUpdateMemo(uid, 'todo', memo.id, { dueDate: value });
                                    props.setEditingDue(null);
                                }}
                                onCancel={() => props.setEditingDue(null)}
                            />
                        ) : (
                            <button
                                type="button"
                                onClick={() => props.setEditingDue(rowKey)}
                                className={`border-0 bg-transparent p-0 text-zemlo-t5 ${due ? 'font-semibold text-(--zemlo-primary)' : 'text-(--color-zemlo-memo-ink-muted)'}`}
                            >
                                {due ? due.slice(5) : '设期'}
                            </button>
                        )}
                    </div>
                </div>
                <button
                    type="button"
                    aria-label="删除"
                    onClick={() => {
                        drafts.take(rowKey);
                        work().enqueueDeleteMemo(uid, 'todo', memo.id);
                    }}
                    className="mt-1 flex size-6 shrink-0 items-center justify-center rounded-full border-0 bg-transparent p-0 text-(--color-zemlo-memo-ink-muted) opacity-50 transition-opacity group-hover:opacity-100 focus-visible:opacity-100"
                >
                    <Trash size={15} strokeWidth={2} aria-hidden="true" />
                </button>
            </div>
        </ListItemHighlight>
    );
}

/** The todo tab: the composer above the user's todos. */
export function TodoList({ uid }: { uid: string }) {
    const loading = useMemoOpening(uid, 'todo');
    const { hasMore, loadingMore, loadMore } = useLoadMore(uid, 'todo');
    const todos = useWorkStore((state) => state.memosTodo);
    const sorted = useMemo(() => sortMemos(todos), [todos]);
    const [onScreen] = useState(todosOnScreen);
    const drawn = useRowsDrawn(sorted.length, onScreen);
    const isPending = usePendingIds();
    const [draftTexts, drafts] = useDrafts();
    const [editingDue, setEditingDue] = useState<string | null>(null);
    const boxes = useRef(new Map<string, HTMLTextAreaElement>());

    const navigation = useListNavigation({
        enabled: true,
        count: sorted.length,
        onActivate: (index) => {
            const memo = sorted[index];
            if (memo) boxes.current.get(firstRecordId(memo.id))?.focus();
        },
    });

    // Leaving a box saves its text when it changed; a blank text is refused.
    const leave = useCallback(
        (memo: Memo) => {
            const draft = drafts.take(firstRecordId(memo.id));
            if (draft === undefined) return;
            const text = draft.replace(/\s+$/u, '');
            if (text === memoContent(memo).replace(/\s+$/u, '')) return;
            if (text.trim() === '') {
                showToast(EMPTY_TEXT_TOAST);
                return;
            }
            work().enqueueUpdateMemo(uid, 'todo', memo.id, { content: text });
            showToast('已保存');
        },
        [uid, drafts],
    );

    // A box still being edited when the tab goes is saved as if the user had left it.
    useEffect(
        () => () => {
            const left = drafts.current();
            if (left.size === 0) return;
            for (const memo of work().memosTodo) {
                if (left.has(firstRecordId(memo.id))) leave(memo);
            }
        },
        [drafts, leave],
    );

    return (
        <div className="flex flex-col gap-3">
            <TodoComposer uid={uid} />
            {loading ? (
                <LoadingState />
            ) : sorted.length === 0 ? (
                <EmptyState reason="还没有待办，在上面写一条" />
            ) : (
                <ul aria-label="待办" className="m-0 flex list-none flex-col gap-1 p-0">
                    {sorted.slice(0, drawn).map((memo, index) => {
                        const key = firstRecordId(memo.id);
                        return (
                            <li key={key}>
                                <TodoRow
                                    uid={uid}
                                    memo={memo}
                                    rowKey={key}
                                    draft={draftTexts.get(key)}
                                    drafts={drafts}
                                    pending={isPending(memo.id)}
                                    active={index === navigation.index}
                                    pressed={index === navigation.index && navigation.pressed}
                                    editingDue={editingDue === key}
                                    setEditingDue={setEditingDue}
                                    onLeave={leave}
                                    boxRef={(element) => {
                                        if (element) boxes.current.set(key, element);
                                        else boxes.current.delete(key);
                                    }}
                                />
                            </li>
                        );
                    })}
                </ul>
            )}
            {hasMore && (
                <button
                    type="button"
                    disabled={loadingMore}
                    onClick={() => void loadMore()}
                    className="zemlo-btn zemlo-btn-ghost self-center"
                >
                    {loadingMore ? '加载中…' : '加载更多'}
                </button>
            )}
        </div>
    );
}
