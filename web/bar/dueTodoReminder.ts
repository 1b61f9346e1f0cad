import { useEffect } from 'react';
import { readJson, writeJson } from '../core/storage';
import { showToast } from '../core/stores/toastStore';
import { localToday } from '../core/work/dates';
import { todosDueToday } from '../core/work/dueTodos';
import type { Memo } from '../core/work/types';
import { useWorkStore } from '../core/work/workStore';

export const REMINDER_EVERY_MS = 60_000;

const reminderKey = (date: string) => `zemlo.todoDueReminded.${date}`;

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

/** Announces each open todo due today once per day; the day's record survives restarts. */
export function announceDueTodos(todos: readonly Memo[], today: string = localToday()): void {
    const announced = readAnnounced(today);
    const known = new Set(announced);
    let added = false;
    for (const todo of todosDueToday({ memosTodo: todos }, today)) {
        if (known.has(todo.id)) continue;
        notify(reminderLine(todo.content));
        known.add(todo.id);
        announced.push(todo.id);
        added = true;
    }
    if (added) writeJson(reminderKey(today), announced);
}

/** While a user is signed in: the reminder at once and then every minute. */
export function useDueTodoReminder(uid: string | null): void {
    useEffect(() => {
        if (uid === null) return;
        const run = () => announceDueTodos(useWorkStore.getState().memosTodo);
        run();
        const timer = window.setInterval(run, REMINDER_EVERY_MS);
        return () => window.clearInterval(timer);
    }, [uid]);
}

/** The signed-in user's offline work, then their todos from the cloud; failures ignored. */
export function useTodoSync(uid: string | null): void {
    useEffect(() => {
        if (uid === null) return;
        const work = useWorkStore.getState();
        try {
            work.hydrate(uid);
        } catch {
            // an unreadable cache leaves the store empty; the sync below refills it
        }
        work.syncMemos(uid, 'todo').catch(() => undefined);
    }, [uid]);
}
