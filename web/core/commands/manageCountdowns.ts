import { invokeCommand } from '../invoke';
import { givenFields, readerUid, writerUid } from './args';
import type { CalendarCountdown, ItemReply, ItemsReply, OkReply } from './types';

const COMMAND = 'manage_countdowns';

export interface CreateCountdownInput {
    uid?: string | null;
    title: string;
    targetDate: string;
    category?: string | null;
    recurrence?: string | null;
    rule?: Record<string, unknown> | null;
    notes?: string | null;
}

export interface UpdateCountdownInput {
    uid?: string | null;
    id: string;
    title?: string;
    targetDate?: string;
    category?: string | null;
    recurrence?: string;
    rule?: Record<string, unknown>;
    notes?: string;
}

export async function invokeManageCountdownsList(
    uid?: string | null,
): Promise<ItemsReply<CalendarCountdown>> {
    const reader = readerUid(uid);
    if (reader === null) return { items: [] };
    return invokeCommand(COMMAND, { action: 'list', uid: reader });
}

export async function invokeManageCountdownsCreate(
    input: CreateCountdownInput,
): Promise<ItemReply<CalendarCountdown>> {
    return invokeCommand(COMMAND, {
        action: 'create',
        uid: writerUid(input.uid),
        title: input.title,
        targetDate: input.targetDate,
        category: input.category,
        recurrence: input.recurrence ?? 'once',
        rule: input.rule ?? {},
        notes: input.notes ?? '',
    });
}

export async function invokeManageCountdownsUpdate(
    input: UpdateCountdownInput,
): Promise<ItemReply<CalendarCountdown>> {
    return invokeCommand(COMMAND, {
        action: 'update',
        uid: writerUid(input.uid),
        id: input.id,
        ...givenFields(input, ['title', 'targetDate', 'category', 'recurrence', 'rule', 'notes']),
    });
}

export async function invokeManageCountdownsDelete(
    id: string,
    uid?: string | null,
): Promise<OkReply> {
    return invokeCommand(COMMAND, { action: 'delete', uid: writerUid(uid), id });
}
