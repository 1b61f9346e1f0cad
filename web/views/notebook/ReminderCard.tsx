import { useState } from 'react';
import { showToast } from '../../core/stores/toastStore';
import { useWorkStore } from '../../core/work/workStore';
import { buildCountdownRule } from '../dates';
import { EmptyState, LoadingState, useRowsDrawn } from '../panel';
import { CalendarSection } from './CalendarSection';
import { countdownStatusText, monthDay } from './countdownStatus';
import { rangeEndsWhereItStarts, ReminderForm, startEditor, type ReminderEditor } from './ReminderForm';
import { categoryLabel, type ReminderRow } from './reminderView';
import { UnsyncedBadge } from './UnsyncedBadge';

export const SIGNED_OUT_REMINDERS_TEXT = '登录后就能添加提醒事件';
export const RANGE_REFUSED_TEXT = '区间结束日需不同于开始';

const MUTED = 'text-(--color-zemlo-memo-ink-muted)';

interface Props {
    uid: string | null;
    today: string;
    loading: boolean;
    /** Every reminder, in order. */
    rows: readonly ReminderRow[];
    /** Those the search leaves. */
    shown: readonly ReminderRow[];
    isPending(id: string): boolean;
}

function statusOf({ occurrence, recurrence }: ReminderRow, today: string): string {
    try {
        return countdownStatusText(occurrence.remindYmd, occurrence.endYmd, today, recurrence);
    } catch {
        // A stored one-off date that is no date text: the row still shows, without a status.
        return '';
    }
}

function ReminderItem({ row, today, pending, onDelete }: { row: ReminderRow; today: string; pending: boolean; onDelete(): void }) {
    const { reminder, occurrence } = row;
    const category = categoryLabel(reminder.category) ?? String(reminder.category ?? '');
    const when =
        monthDay(occurrence.remindYmd) + (occurrence.endYmd !== null ? `–${monthDay(occurrence.endYmd)}` : '');
    const status = statusOf(row, today);
    // Rows out of sight skip layout and paint: a long list costs the tab's opening only what shows.
    return (
        <li className="flex items-start gap-2 py-1.5 [contain-intrinsic-size:auto_57px] [content-visibility:auto]">
            <div className="min-w-0 flex-1">
                <p className="zemlo-break-text m-0 text-zemlo-t3 font-semibold text-(--color-zemlo-memo-ink)">
                    {reminder.title}
                    <UnsyncedBadge show={pending} />
                    <span className={`ml-2 text-zemlo-t5 font-normal ${MUTED}`}>
                        {category} · {occurrence.ruleLabel}
                    </span>
                </p>
                <p className={`m-0 text-zemlo-t5 ${MUTED}`}>
                    {when}
                    {status !== '' && ` · ${status}`}
                </p>
            </div>
            <button
                type="button"
                onClick={onDelete}
                className={`shrink-0 border-0 bg-transparent p-0 text-zemlo-t5 ${MUTED} hover:text-[rgb(255_59_48)]`}
            >
                删除
            </button>
        </li>
    );
}

/** The user's reminders and the editor of a new one. */
export function ReminderCard({ uid, today, loading, rows, shown, isPending }: Props) {
    const [editor, setEditor] = useState<ReminderEditor>(() => startEditor(today));
    const [formOpen, setFormOpen] = useState(false);
    const drawn = useRowsDrawn(shown.length);
    const change = (patch: Partial<ReminderEditor>) => setEditor((was) => ({ ...was, ...patch }));

    if (uid === null) {
        return (
            <CalendarSection title="提醒事件">
                <p className={`m-0 text-zemlo-t4 ${MUTED}`}>{SIGNED_OUT_REMINDERS_TEXT}</p>
            </CalendarSection>
        );
    }

    const save = () => {
        const title = editor.title.trim();
        if (title === '' || (editor.kind === 'once' && editor.date === '')) return;
        if (rangeEndsWhereItStarts(editor)) {
            showToast(RANGE_REFUSED_TEXT);
            return;
        }
        const { rule, targetDate } = buildCountdownRule(
            editor.kind,
            {
                date: editor.date,
                weekday: editor.weekday,
                endWeekday: editor.range ? editor.endWeekday : null,
                day: editor.day,
                endDay: editor.range ? editor.endDay : null,
                month: editor.month,
                quarterMode: editor.quarterMode,
            },
            today,
        );
        useWorkStore.getState().enqueueCreateCountdown({
            uid,
            title,
            targetDate,
            category: editor.category,
            recurrence: editor.kind,
            rule,
        });
        change({ title: '', range: false });
        setFormOpen(false);
    };

    const form = formOpen ? (
        <ReminderForm
            editor={editor}
            change={change}
            onSubmit={save}
            onCancel={() => {
                change({ range: false });
                setFormOpen(false);
            }}
        />
    ) : (
        <button
            type="button"
            onClick={() => setFormOpen(true)}
            className="mt-1 border-0 bg-transparent p-0 text-zemlo-t4 text-(--zemlo-primary)"
        >
            添加提醒事件
        </button>
    );

    let body;
    if (loading) {
        body = <LoadingState />;
    } else if (rows.length === 0) {
        body = (
            <>
                <EmptyState
                    reason="还没有提醒事件。报税、发薪、合同到期都可以加一条。"
                    actionLabel={formOpen ? undefined : '添加一条'}
                    onAction={() => setFormOpen(true)}
                />
                {formOpen && form}
            </>
        );
    } else {
        body = (
            <>
                {shown.length === 0 ? (
                    <p className={`m-0 text-zemlo-t4 ${MUTED}`}>没有找到这条提醒，换个词试试</p>
                ) : (
                    <ul aria-label="提醒列表" className="m-0 list-none divide-y divide-(--color-zemlo-memo-hairline) p-0">
                        {shown.slice(0, drawn).map((row) => (
                            <ReminderItem
                                key={row.reminder.id}
                                row={row}
                                today={today}
                                pending={isPending(row.reminder.id)}
                                onDelete={() => useWorkStore.getState().enqueueDeleteCountdown(uid, row.reminder.id)}
                            />
                        ))}
                    </ul>
                )}
                {form}
            </>
        );
    }

    return <CalendarSection title="提醒事件">{body}</CalendarSection>;
}

