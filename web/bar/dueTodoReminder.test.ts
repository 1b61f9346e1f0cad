import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useToastStore } from '../core/stores/toastStore';
import type { Memo } from '../core/work/types';
import { announceDueTodos, reminderLine } from './dueTodoReminder';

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

    it.each([
        ['', '有一条待办今天到期'],
        [undefined, '有一条待办今天到期'],
        ['  只有一行  ', '只有一行'],
    ])('the line of %j is %s', (content, line) => {
        expect(reminderLine(content)).toBe(line);
    });
});
