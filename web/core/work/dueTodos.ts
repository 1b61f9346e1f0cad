import { localToday } from './dates';
import type { Memo } from './types';

interface HasTodos {
    memosTodo: readonly Memo[];
}

function openWithDueDate(todo: Memo): todo is Memo & { dueDate: string } {
    return todo.isDone !== true && typeof todo.dueDate === 'string' && todo.dueDate !== '';
}

/** Open todos due today or overdue (dates compared as yyyy-mm-dd text). */
export function countDueTodos(state: HasTodos, today: string = localToday()): number {
    return state.memosTodo.filter((todo) => openWithDueDate(todo) && todo.dueDate <= today).length;
}

export function todosDueToday(state: HasTodos, today: string = localToday()): Memo[] {
    return state.memosTodo.filter((todo) => openWithDueDate(todo) && todo.dueDate === today);
}
