import type { FormEvent, ReactNode } from 'react';
import {
    countdownCategoryLabels,
    quarterModeLabels,
    recurrenceLabels,
    weekdayLabels,
    type CountdownCategory,
    type QuarterMode,
    type RecurrenceKind,
} from '../dates';

export interface ReminderEditor {
    title: string;
    date: string;
    category: CountdownCategory;
    kind: RecurrenceKind;
    weekday: number;
    day: number;
    month: number;
    quarterMode: QuarterMode;
    range: boolean;
    endDay: number;
    endWeekday: number;
}

export function startEditor(today: string): ReminderEditor {
    return {
        title: '',
        date: today,
        category: 'personal',
        kind: 'once',
        weekday: 1,
        day: 1,
        month: 1,
        quarterMode: 'start',
        range: false,
        endDay: 5,
        endWeekday: 5,
    };
}

/** With the range on, an end that equals the start is refused. */
export function rangeEndsWhereItStarts(editor: ReminderEditor): boolean {
    if (!editor.range) return false;
    switch (editor.kind) {
        case 'weekly':
            return editor.endWeekday === editor.weekday;
        case 'monthly':
        case 'yearly':
            return editor.endDay === editor.day;
        case 'quarterly':
            return editor.quarterMode === 'md' && editor.endDay === editor.day;
        default:
            return false;
    }
}

const entries = <K extends string>(labels: Readonly<Record<K, string>>) =>
    Object.entries(labels) as [K, string][];
const numbers = (count: number) => Array.from({ length: count }, (_, i) => i + 1);
const WEEKDAYS = numbers(7);

interface Props {
    editor: ReminderEditor;
    change(patch: Partial<ReminderEditor>): void;
    onSubmit(): void;
    onCancel(): void;
}

function Chip({ active, small, onClick, children }: { active: boolean; small?: boolean; onClick(): void; children: ReactNode }) {
    return (
        <button
            type="button"
            aria-pressed={active}
            onClick={onClick}
            className={`zemlo-chip ${small ? 'zemlo-chip-sm' : ''} ${active ? 'zemlo-chip-active' : ''}`}
        >
            {children}
        </button>
    );
}

function NumberList({ label, value, count, text, onChange }: { label: string; value: number; count: number; text(n: number): string; onChange(n: number): void }) {
    return (
        <select
            aria-label={label}
            value={value}
            onChange={(event) => onChange(Number(event.currentTarget.value))}
            className="zemlo-field py-1 text-zemlo-t4"
        >
            {numbers(count).map((n) => (
                <option key={n} value={n}>
                    {text(n)}
                </option>
            ))}
        </select>
    );
}

function RangeSwitch({ on, onChange }: { on: boolean; onChange(on: boolean): void }) {
    const label = on ? '区间' : '改成区间';
    return (
        <label className="flex items-center gap-2 text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">
            <button
                type="button"
                role="switch"
                aria-checked={on}
                aria-label={label}
                onClick={() => onChange(!on)}
                className="zemlo-toggle"
            />
            {label}
        </label>
    );
}

const dayText = (n: number) => `${n} 日`;

/** The editor of a new reminder: title, category, kind and the kind's day choices. */
export function ReminderForm({ editor, change, onSubmit, onCancel }: Props) {
    const row = 'flex flex-wrap items-center gap-1.5';
    const word = 'text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)';
    const endDayList = (
        <>
            <span className={word}>~</span>
            <NumberList label="结束日" value={editor.endDay} count={31} text={editor.kind === 'monthly' ? (n) => `${n} 号` : dayText} onChange={(endDay) => change({ endDay })} />
        </>
    );
    const rangeSwitch = <RangeSwitch on={editor.range} onChange={(range) => change({ range })} />;

    let kindFields: ReactNode = null;
    switch (editor.kind) {
        case 'once':
            kindFields = (
                <input
                    type="date"
                    required
                    aria-label="日期"
                    value={editor.date}
                    onChange={(event) => change({ date: event.currentTarget.value })}
                    className="zemlo-field py-1 text-zemlo-t4"
                />
            );
            break;
        case 'weekly':
            kindFields = (
                <div className="flex flex-col gap-1.5">
                    <div className={row}>
                        <span className={word}>每周</span>
                        {WEEKDAYS.map((w) => (
                            <Chip key={w} small active={editor.weekday === w} onClick={() => change({ weekday: w })}>
                                {weekdayLabels[w]}
                            </Chip>
                        ))}
                    </div>
                    {editor.range && (
                        <div className={row}>
                            <span className={word}>至</span>
                            {WEEKDAYS.map((w) => (
                                <Chip key={w} small active={editor.endWeekday === w} onClick={() => change({ endWeekday: w })}>
                                    {weekdayLabels[w]}
                                </Chip>
                            ))}
                        </div>
                    )}
                    {rangeSwitch}
                </div>
            );
            break;
        case 'monthly':
            kindFields = (
                <div className={row}>
                    <span className={word}>每月</span>
                    <NumberList label="日" value={editor.day} count={31} text={(n) => `${n} 号`} onChange={(day) => change({ day })} />
                    {editor.range && endDayList}
                    {rangeSwitch}
                </div>
            );
            break;
        case 'quarterly':
            kindFields = (
                <div className="flex flex-col gap-1.5">
                    <div className={row}>
                        {entries(quarterModeLabels).map(([mode, label]) => (
                            <Chip
                                key={mode}
                                small
                                active={editor.quarterMode === mode}
                                onClick={() => change(mode === 'md' ? { quarterMode: mode } : { quarterMode: mode, range: false })}
                            >
                                {label}
                            </Chip>
                        ))}
                    </div>
                    {editor.quarterMode === 'md' && (
                        <div className={row}>
                            <NumberList label="季内月份" value={((editor.month - 1) % 3) + 1} count={3} text={(n) => `季内第 ${n} 月`} onChange={(month) => change({ month })} />
                            <NumberList label="日" value={editor.day} count={31} text={dayText} onChange={(day) => change({ day })} />
                            {editor.range && endDayList}
                            {rangeSwitch}
                        </div>
                    )}
                </div>
            );
            break;
        case 'yearly':
            kindFields = (
                <div className={row}>
                    <span className={word}>每年</span>
                    <NumberList label="月" value={editor.month} count={12} text={(n) => `${n} 月`} onChange={(month) => change({ month })} />
                    <NumberList label="日" value={editor.day} count={31} text={dayText} onChange={(day) => change({ day })} />
                    {editor.range && endDayList}
                    {rangeSwitch}
                </div>
            );
            break;
    }

    return (
        <form
            aria-label="新提醒"
            className="mt-2 flex flex-col gap-2"
            onSubmit={(event: FormEvent) => {
                event.preventDefault();
                onSubmit();
            }}
        >
            <input
                required
                value={editor.title}
                onChange={(event) => change({ title: event.currentTarget.value })}
                placeholder="名称，如 季度报税"
                aria-label="名称"
                className="zemlo-field w-full"
            />
            <div className={row}>
                {entries(countdownCategoryLabels).map(([category, label]) => (
                    <Chip key={category} active={editor.category === category} onClick={() => change({ category })}>
                        {label}
                    </Chip>
                ))}
            </div>
            <div className={row}>
                {entries(recurrenceLabels).map(([kind, label]) => (
                    <Chip key={kind} active={editor.kind === kind} onClick={() => change({ kind, range: false })}>
                        {label}
                    </Chip>
                ))}
            </div>
            {kindFields}
            <div className="flex gap-2">
                <button type="submit" className="zemlo-btn zemlo-btn-primary">
                    保存
                </button>
                <button type="button" onClick={onCancel} className="zemlo-btn zemlo-btn-ghost">
                    取消
                </button>
            </div>
        </form>
    );
}
