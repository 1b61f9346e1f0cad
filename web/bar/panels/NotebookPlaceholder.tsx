import { NotebookPen } from 'lucide-react';
import { useEffect, useState, type FormEvent } from 'react';
import { currentUserId } from '../../core/session';
import { showAuthToast } from '../../core/stores/authStore';
import { useUiStore } from '../../core/stores/uiStore';
import { localToday } from '../../core/work/dates';
import { useWorkStore } from '../../core/work/workStore';
import { ComingSoon, PlaceholderFrame } from './PlaceholderFrame';

type NotebookTab = 'todo' | 'note' | 'calendar';

const TABS: { id: NotebookTab; label: string }[] = [
    { id: 'todo', label: '待办' },
    { id: 'note', label: '笔记' },
    { id: 'calendar', label: '日历' },
];

const isTab = (id: string | null): id is NotebookTab => TABS.some((tab) => tab.id === id);

export default function NotebookPlaceholder() {
    const [tab, setTab] = useState<NotebookTab>('todo');
    const [draft, setDraft] = useState('');
    const request = useUiStore((s) => s.memoTabRequest);
    const todos = useWorkStore((s) => s.memosTodo);
    const notes = useWorkStore((s) => s.memosNote);
    const today = localToday();

    // A tab asked for from outside (the bar asks for "todo"); other ids change nothing.
    useEffect(() => {
        if (request === null) return;
        if (isTab(request)) setTab(request);
        useUiStore.getState().setMemoTabRequest(null);
    }, [request]);

    const add = (event: FormEvent) => {
        event.preventDefault();
        const content = draft.trim();
        if (content === '' || tab === 'calendar') return;
        const uid = currentUserId();
        if (uid === null) {
            showAuthToast('请先登录');
            return;
        }
        useWorkStore.getState().enqueueCreateMemo({ uid, kind: tab, content });
        setDraft('');
    };

    const toolbar = (
        <div className="flex flex-col gap-2.5">
            <div role="tablist" aria-label="笔记本" className="flex gap-1.5">
                {TABS.map(({ id, label }) => (
                    <button
                        key={id}
                        type="button"
                        role="tab"
                        aria-selected={tab === id}
                        onClick={() => setTab(id)}
                        className={`zemlo-chip ${tab === id ? 'zemlo-chip-active' : ''}`}
                    >
                        {label}
                    </button>
                ))}
            </div>
            {tab !== 'calendar' && (
                <form onSubmit={add}>
                    <input
                        data-zemlo-first-field=""
                        value={draft}
                        onChange={(event) => setDraft(event.currentTarget.value)}
                        placeholder={tab === 'todo' ? '添加待办，回车保存' : '记一笔，回车保存'}
                        aria-label={tab === 'todo' ? '添加待办' : '添加笔记'}
                        autoComplete="off"
                        className="zemlo-field w-full"
                    />
                </form>
            )}
        </div>
    );

    const items = tab === 'todo' ? todos : tab === 'note' ? notes : [];
    return (
        <PlaceholderFrame
            label="笔记本"
            title="正事"
            subtitle="待办、笔记和日历"
            icon={<NotebookPen size={16} strokeWidth={2.2} aria-hidden="true" />}
            dataComponent="MDL-001"
            toolbar={toolbar}
        >
            {tab === 'calendar' ? (
                <ComingSoon>日历和倒数日即将上线。</ComingSoon>
            ) : items.length === 0 ? (
                <ComingSoon>
                    {tab === 'todo' ? '还没有待办，写下今天最重要的一件事。' : '还没有笔记。'}
                </ComingSoon>
            ) : (
                <ul className="m-0 flex list-none flex-col gap-1.5 p-0">
                    {items.map((memo) => {
                        const due =
                            typeof memo.dueDate === 'string' && memo.dueDate !== ''
                                ? memo.dueDate
                                : null;
                        const late = memo.isDone !== true && due !== null && due <= today;
                        return (
                            <li
                                key={memo.id}
                                className="zemlo-surface-card flex items-center gap-2 px-3 py-2 text-zemlo-b1"
                            >
                                <span
                                    className={`zemlo-break-text min-w-0 flex-1 ${memo.isDone ? 'line-through opacity-50' : ''}`}
                                >
                                    {typeof memo.content === 'string' ? memo.content : ''}
                                </span>
                                {due && (
                                    <span
                                        className={`shrink-0 text-zemlo-t5 ${late ? 'font-semibold text-(--zemlo-error)' : 'text-(--color-zemlo-memo-ink-muted)'}`}
                                    >
                                        {due}
                                    </span>
                                )}
                            </li>
                        );
                    })}
                </ul>
            )}
        </PlaceholderFrame>
    );
}
