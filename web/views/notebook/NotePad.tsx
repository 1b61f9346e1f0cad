import { Plus, Trash } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { recordUsage } from '../../core/usage';
import type { Memo } from '../../core/work/types';
import { firstRecordId, useWorkStore } from '../../core/work/workStore';
import { EmptyState, LoadingState } from '../panel';
import { rememberMemoIntent } from './memoIntent';
import { memoContent, noteTitle, sortMemos } from './memoText';
import { UnsyncedBadge, usePendingIds } from './UnsyncedBadge';
import { useDrafts } from './useDrafts';
import { useLoadMore, useMemoOpening } from './useMemoOpening';

export const AUTOSAVE_MS = 450;
export const NEW_NOTE_FOCUS_MS = 40;
export const NEW_NOTE_TEXT = '新记事';

const DANGER = 'rgb(255 59 48)';
const work = () => useWorkStore.getState();

/** The note known by `key` as the store has it now, under whatever id it has by then. */
function storedNote(key: string): Memo | undefined {
    return work().memosNote.find((note) => firstRecordId(note.id) === key);
}

/** The note tab: a column of page titles beside the selected page's editor. */
export function NotePad({ uid }: { uid: string }) {
    const loading = useMemoOpening(uid, 'note');
    const { hasMore, loadingMore, loadMore } = useLoadMore(uid, 'note');
    const notes = useWorkStore((state) => state.memosNote);
    const sorted = useMemo(() => sortMemos(notes), [notes]);
    const isPending = usePendingIds();
    const [draftTexts, drafts] = useDrafts();
    const [chosen, setChosen] = useState<string | null>(null);
    const [confirming, setConfirming] = useState(false);
    const [focusEditor, setFocusEditor] = useState(false);
    const editor = useRef<HTMLTextAreaElement>(null);
    const timers = useRef(new Map<string, number>());

    // A selection that no longer names a note falls to the newest one.
    const keys = sorted.map((note) => firstRecordId(note.id));
    const selected = chosen !== null && keys.includes(chosen) ? chosen : (keys[0] ?? null);
    if (selected !== chosen) {
        setChosen(selected);
        setConfirming(false);
    }
    const selectedNote = sorted.find((note) => firstRecordId(note.id) === selected);

    // Writes the note's draft when it differs from the stored text and is not blank.
    const autosave = useCallback(
        (key: string) => {
            window.clearTimeout(timers.current.get(key));
            timers.current.delete(key);
            const note = storedNote(key);
            const text = drafts.current().get(key);
            if (note === undefined || text === undefined) return;
            if (text === memoContent(note) || text.trim() === '') return;
            work().enqueueUpdateMemo(uid, 'note', note.id, { content: text });
        },
        [uid, drafts],
    );

    // Text typed just before the tab or panel goes is written, not dropped.
    useEffect(
        () => () => {
            for (const key of [...timers.current.keys()]) autosave(key);
        },
        [autosave],
    );

    useEffect(() => {
        if (!focusEditor) return undefined;
        const timer = window.setTimeout(() => {
            setFocusEditor(false);
            editor.current?.focus();
            editor.current?.select();
        }, NEW_NOTE_FOCUS_MS);
        return () => window.clearTimeout(timer);
    }, [focusEditor]);

    const select = (key: string) => {
        setChosen(key);
        setConfirming(false);
    };

    const create = () => {
        const memo = work().enqueueCreateMemo({
            uid,
            content: NEW_NOTE_TEXT,
            kind: 'note',
            dueDate: null,
            goalId: null,
        });
        const key = firstRecordId(memo.id);
        drafts.set(key, NEW_NOTE_TEXT);
        select(key);
        rememberMemoIntent(uid, 'note');
        recordUsage('create_memo', memo.id);
        setFocusEditor(true);
    };

    const change = (key: string, text: string) => {
        drafts.set(key, text);
        window.clearTimeout(timers.current.get(key));
        timers.current.set(
            key,
            window.setTimeout(() => autosave(key), AUTOSAVE_MS),
        );
    };

    const remove = () => {
        if (selectedNote === undefined || selected === null) return;
        const at = keys.indexOf(selected);
        const next = keys[at + 1] ?? keys[at - 1] ?? null;
        window.clearTimeout(timers.current.get(selected));
        timers.current.delete(selected);
        drafts.take(selected);
        work().enqueueDeleteMemo(uid, 'note', selectedNote.id);
        setChosen(next);
        setConfirming(false);
    };

    const toolbar = (
        <div className="flex items-center gap-2">
            <button type="button" onClick={create} className="zemlo-btn zemlo-btn-primary">
                <Plus size={14} strokeWidth={2.5} aria-hidden="true" />
                新建
            </button>
            {confirming ? (
                <div className="ml-auto flex items-center gap-2">
                    <span className="text-zemlo-t4 font-semibold" style={{ color: DANGER }}>
                        要删除这一页？
                    </span>
                    <button
                        type="button"
                        onClick={remove}
                        className="zemlo-btn text-white"
                        style={{ background: DANGER }}
                    >
                        删除
                    </button>
                    <button
                        type="button"
                        onClick={() => setConfirming(false)}
                        className="zemlo-btn zemlo-btn-ghost"
                    >
                        取消
                    </button>
                </div>
            ) : (
                <button
                    type="button"
                    disabled={selectedNote === undefined}
                    onClick={() => setConfirming(true)}
                    className="zemlo-btn zemlo-btn-ghost ml-auto"
                >
                    <Trash size={14} strokeWidth={2} aria-hidden="true" />
                    删除
                </button>
            )}
        </div>
    );

    if (loading) {
        return (
            <div className="flex flex-col gap-3">
                {toolbar}
                <LoadingState />
            </div>
        );
    }
    if (sorted.length === 0) {
        return (
            <div className="flex flex-col gap-3">
                {toolbar}
                <EmptyState reason="还没有记事，点「新建」开一页" />
            </div>
        );
    }

    const editorText =
        selected === null || selectedNote === undefined
            ? ''
            : (draftTexts.get(selected) ?? memoContent(selectedNote));

    return (
        <div className="flex flex-col gap-3">
            {toolbar}
            <div className="flex h-[min(58vh,420px)] min-h-[280px] gap-2">
                <nav
                    aria-label="记事插页"
                    className="flex w-[7.5rem] shrink-0 flex-col gap-1 overflow-y-auto"
                >
                    {sorted.map((note, index) => {
                        const key = keys[index]!;
                        const title = noteTitle(draftTexts.get(key) ?? memoContent(note));
                        const current = key === selected;
                        return (
                            <button
                                key={key}
                                type="button"
                                title={title}
                                aria-current={current ? 'page' : undefined}
                                onClick={() => select(key)}
                                className={`shrink-0 truncate rounded-lg border-0 px-2 py-1.5 text-left text-zemlo-t4 ${
                                    current
                                        ? 'bg-[rgb(255_255_255/70%)] font-semibold text-(--color-zemlo-memo-ink)'
                                        : 'bg-transparent font-normal text-(--color-zemlo-memo-ink-muted)'
                                }`}
                            >
                                {title}
                                <UnsyncedBadge show={isPending(note.id)} />
                            </button>
                        );
                    })}
                    {hasMore && (
                        <button
                            type="button"
                            disabled={loadingMore}
                            onClick={() => void loadMore()}
                            className="zemlo-btn zemlo-btn-ghost mt-1 shrink-0"
                        >
                            {loadingMore ? '加载中…' : '更多'}
                        </button>
                    )}
                </nav>
                {selected !== null && (
                    <textarea
                        ref={editor}
                        data-zemlo-first-field=""
                        aria-label="记事正文"
                        value={editorText}
                        onChange={(event) => change(selected, event.currentTarget.value)}
                        className="zemlo-field zemlo-notepad-field zemlo-break-text min-w-0 flex-1 text-zemlo-body leading-relaxed"
                    />
                )}
            </div>
        </div>
    );
}
