import { useEffect } from 'react';
import { keysStartingWith, readJson, removeKey, writeJson } from '../core/storage';
import { showToast } from '../core/stores/toastStore';
import { localToday } from '../core/work/dates';
import { todosDueToday } from '../core/work/dueTodos';
import type { Memo } from '../core/work/types';
import { firstRecordId, useWorkStore } from '../core/work/workStore';

export const REMINDER_EVERY_MS = 60_000;

const REMINDER_PREFIX = 'zemlo.todoDueReminded.';
const reminderKey = (date: string) => `${REMINDER_PREFIX}${date}`;

function readAnnounced(date: string): string[] {
    const stored = readJson(reminderKey(date));
    return Array.isArray(stored) ? stored.filter((id): id is string => typeof id === 'string') : [];
}

export function reminderLine(content: unknown): string {
    const first = typeof content === 'string' ? (content.split(/\r?\n/)[0] ?? '').trim() : '';
    return first === '' ? '有一条待办今天到期' : first;
}

function notify(line: string): void {
    if (typeof Notification !== 'undefined' && Notification.permission === 'granted') {
        try {
            new Notification('待办提醒', { body: line });
            return;
        } catch {
            // the webview refused: fall back to the toast line
        }
    }
    showToast(`待办到期：${line}`);
}

/** Only today's record is ever read again. */
function pruneRecords(today: string): void {
    for (const key of keysStartingWith(REMINDER_PREFIX)) {
        if (key !== reminderKey(today)) removeKey(key);
    }
}

/**
 * Records under its id now each due todo announced under the temporary id it had then, so
 * the record still knows it once the page has forgotten the rename. Returns whether any was.
 */
function recordRenames(announced: string[], due: readonly Memo[]): boolean {
    const known = new Set(announced);
    let added = false;
    for (const todo of due) {
        if (known.has(todo.id) || !known.has(firstRecordId(todo.id))) continue;
        known.add(todo.id);
        announced.push(todo.id);
        added = true;
    }
    return added;
}

/** Announces each open todo due today once per day; the day's record survives restarts. */
export function announceDueTodos(todos: readonly Memo[], today: string = localToday()): void {
    pruneRecords(today);
    const announced = readAnnounced(today);
    const due = todosDueToday({ memosTodo: todos }, today);
    let added = recordRenames(announced, due);
    const known = new Set(announced);
    for (const todo of due) {
        if (known.has(todo.id)) continue;
        notify(reminderLine(todo.content));
        known.add(todo.id);
        announced.push(todo.id);
        added = true;
    }
    if (added) writeJson(reminderKey(today), announced);
}

/** Keeps the day's record in step with the renames that happen between two reminders. */
export function recordRenamedTodos(todos: readonly Memo[], today: string = localToday()): void {
    const announced = readAnnounced(today);
    if (recordRenames(announced, todosDueToday({ memosTodo: todos }, today))) {
        writeJson(reminderKey(today), announced);
    }
}

/** While a user is signed in: the reminder at once and then every minute. */
export function useDueTodoReminder(uid: string | null): void {
    useEffect(() => {
        if (uid === null) return;
        const run = () => announceDueTodos(useWorkStore.getState().memosTodo);
        run();
        const timer = window.setInterval(run, REMINDER_EVERY_MS);
        const stop = useWorkStore.subscribe((state, previous) => {
            if (state.memosTodo !== previous.memosTodo) recordRenamedTodos(state.memosTodo);
        });
        return () => {
            window.clearInterval(timer);
            stop();
        };
    }, [uid]);
}

/**
 * The signed-in user's offline work, then their todos from the cloud; failures ignored.
 * Signed out, the store shows no one's work, so nothing of the last user stays on screen.
 */
export function useTodoSync(uid: string | null): void {
    useEffect(() => {
        const work = useWorkStore.getState();
        if (uid === null) {
            work.unload();
            return;
        }
        try {
            work.hydrate(uid);
        } catch {
            // an unreadable cache leaves the store empty; the sync below refills it
        }
        work.syncMemos(uid, 'todo').catch(() => undefined);
    }, [uid]);
}
