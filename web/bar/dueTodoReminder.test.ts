import { renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useToastStore } from '../core/stores/toastStore';
import { localToday } from '../core/work/dates';
import type { Memo } from '../core/work/types';
import { emptyWorkState, useWorkStore } from '../core/work/workStore';
import { announceDueTodos, reminderLine, useDueTodoReminder } from './dueTodoReminder';

const todo = (id: string, content: string, dueDate: string, isDone = false): Memo => ({
    id,
    content,
    dueDate,
    isDone,
});

const todos = [
    todo('a', '交季度报告\n附上数据', '2026-03-02'),
    todo('b', '  订会议室  ', '2026-03-02'),
    todo('c', '\n第二行才有字', '2026-03-02'),
    todo('d', '已经做完', '2026-03-02', true),
    todo('e', '明天的事', '2026-03-03'),
    todo('f', '昨天的事', '2026-03-01'),
];

describe('the due-todo reminder', () => {
    let toasts: string[];
    let stop: () => void;

    beforeEach(() => {
        localStorage.clear();
        vi.unstubAllGlobals();
        toasts = [];
        stop = useToastStore.subscribe((state, previous) => {
            if (state.seq !== previous.seq && state.text) toasts.push(state.text);
        });
    });

    afterEach(() => {
        stop();
        vi.unstubAllGlobals();
    });

    it('announces each open todo due today once a day, restarts included', () => {
        announceDueTodos(todos, '2026-03-02');
        expect(toasts).toEqual([
            '待办到期：交季度报告',
            '待办到期：订会议室',
            '待办到期：有一条待办今天到期',
        ]);
        expect(JSON.parse(localStorage.getItem('zemlo.todoDueReminded.2026-03-02')!)).toEqual([
            'a',
            'b',
            'c',
        ]);

        announceDueTodos(todos, '2026-03-02');
        expect(toasts).toHaveLength(3);

        // the next day the still open ones due then are announced again
        announceDueTodos(todos.map((t) => ({ ...t, dueDate: '2026-03-03' })), '2026-03-03');
        expect(toasts).toHaveLength(3 + 5);
    });

    it('reads an unreadable record as nothing announced', () => {
        localStorage.setItem('zemlo.todoDueReminded.2026-03-02', '{"a": 1}');
        announceDueTodos([todos[0]!], '2026-03-02');
        localStorage.setItem('zemlo.todoDueReminded.2026-03-03', '[1, "x"]');
        announceDueTodos([{ ...todos[1]!, dueDate: '2026-03-03' }], '2026-03-03');
        expect(toasts).toHaveLength(2);
    });

    it('uses a system notification when permission was granted, the toast when it throws', () => {
        const shown: unknown[] = [];
        class Granted {
            static permission = 'granted';
            constructor(title: string, options: NotificationOptions) {
                if (options.body === '订会议室') throw new Error('blocked');
                shown.push([title, options.body]);
            }
        }
        vi.stubGlobal('Notification', Granted);
        announceDueTodos(todos.slice(0, 2), '2026-03-02');
        expect(shown).toEqual([['待办提醒', '交季度报告']]);
        expect(toasts).toEqual(['待办到期：订会议室']);
    });

    it('keeps only the record of today, and leaves other keys alone', () => {
        for (const date of ['2026-02-28', '2026-03-01', '2026-03-03']) {
            localStorage.setItem(`zemlo.todoDueReminded.${date}`, '["x"]');
        }
        localStorage.setItem('zemlo.todoDueReminded.2026-03-02', '["a"]');
        localStorage.setItem('zemlo.other', '1');
        announceDueTodos([], '2026-03-02');
        expect(Object.keys(localStorage).sort()).toEqual([
            'zemlo.other',
            'zemlo.todoDueReminded.2026-03-02',
        ]);
    });

    describe('a todo announced under its temporary id', () => {
        const today = localToday();
        const memo = (id: string) => todo(id, '交报告', today);
        let shown: string[];

        beforeEach(() => {
            useWorkStore.setState(emptyWorkState());
            useWorkStore.getState().hydrate('u1');
            shown = [];
            vi.stubGlobal(
                'Notification',
                class {
                    static permission = 'granted';
                    constructor(_title: string, options: NotificationOptions) {
                        shown.push(options.body!);
                    }
                },
            );
        });

        /** The reminder in a page loaded again, where the renames are gone. */
        async function reloadedAnnounce(todos: Memo[]) {
            vi.resetModules();
            (await import('./dueTodoReminder')).announceDueTodos(todos, today);
        }

        it('is not announced again at the next reminder after the rename, nor after a reload', async () => {
            announceDueTodos([memo('tmp_1')], today);
            useWorkStore.getState().replaceTempId('tmp_1', 'm1');
            announceDueTodos([memo('m1')], today);
            await reloadedAnnounce([memo('m1')]);
            expect(shown).toEqual(['交报告']);
        });

        it('is known under its cloud id as soon as the store renames it', async () => {
            useWorkStore.setState({ memosTodo: [memo('tmp_2')] });
            const { unmount } = renderHook(() => useDueTodoReminder('u1'));
            useWorkStore.getState().replaceTempId('tmp_2', 'm2');
            unmount();
            expect(JSON.parse(localStorage.getItem(`zemlo.todoDueReminded.${today}`)!)).toEqual([
                'tmp_2',
                'm2',
            ]);
            await reloadedAnnounce([memo('m2')]);
            expect(shown).toEqual(['交报告']);
        });
    });

    it.each([
        ['', '有一条待办今天到期'],
        [undefined, '有一条待办今天到期'],
        ['  只有一行  ', '只有一行'],
    ])('the line of %j is %s', (content, line) => {
        expect(reminderLine(content)).toBe(line);
    });
});
