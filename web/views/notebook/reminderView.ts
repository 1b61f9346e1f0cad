// What the calendar shows of the stored reminders and todos.
import type { CalendarCountdown, Memo } from '../../core/work/types';
import {
    addDays,
    countdownCategoryLabels,
    nextOccurrence,
    normalizeCountdownRule,
    type Occurrence,
} from '../dates';

export interface ReminderRow {
    reminder: CalendarCountdown;
    recurrence: string;
    occurrence: Occurrence;
}

export const DUE_WINDOW_DAYS = 3;

/** Each reminder with its current or next occurrence, soonest first. */
export function reminderRows(countdowns: readonly CalendarCountdown[], today: string): ReminderRow[] {
    return countdowns
        .map((reminder) => {
            const recurrence = reminder.recurrence ?? 'once';
            const rule = normalizeCountdownRule({
                targetDate: reminder.targetDate,
                recurrence,
                rule: reminder.rule ?? {},
            });
            return {
                reminder,
                recurrence,
                occurrence: nextOccurrence(recurrence, rule, today, reminder.targetDate),
            };
        })
        .sort((a, b) =>
            a.occurrence.remindYmd < b.occurrence.remindYmd
                ? -1
                : a.occurrence.remindYmd > b.occurrence.remindYmd
                  ? 1
                  : 0,
        );
}

export interface SearchQuery {
    /** Trimmed and lower-cased, for titles and contents. */
    lower: string;
    /** Trimmed as typed, for category labels. */
    typed: string;
}

export function searchQuery(text: string): SearchQuery {
    const typed = text.trim();
    return { typed, lower: typed.toLowerCase() };
}

export function categoryLabel(category: unknown): string | undefined {
    return typeof category === 'string' && Object.hasOwn(countdownCategoryLabels, category)
        ? countdownCategoryLabels[category as keyof typeof countdownCategoryLabels]
        : undefined;
}

export function reminderMatches(reminder: CalendarCountdown, query: SearchQuery): boolean {
    if (query.lower === '') return true;
    if ((reminder.title ?? '').toLowerCase().includes(query.lower)) return true;
    return categoryLabel(reminder.category)?.includes(query.typed) ?? false;
}

export function todoMatches(todo: Memo, query: SearchQuery): boolean {
    return query.lower === '' || (todo.content ?? '').toLowerCase().includes(query.lower);
}

/** Open todos due from today to three days on, soonest first. */
export function dueTodos(todos: readonly Memo[], today: string): (Memo & { dueDate: string })[] {
    const last = addDays(today, DUE_WINDOW_DAYS);
    return todos
        .filter(
            (todo): todo is Memo & { dueDate: string } =>
                todo.isDone !== true &&
                typeof todo.dueDate === 'string' &&
                todo.dueDate >= today &&
                todo.dueDate <= last,
        )
        .sort((a, b) => (a.dueDate < b.dueDate ? -1 : a.dueDate > b.dueDate ? 1 : 0));
}
