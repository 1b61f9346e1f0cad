import { invokeCommand } from '../invoke';
import { givenFields, readerUid, writerUid } from './args';
import type { Goal, ItemReply, ItemsReply, OkReply } from './types';

const COMMAND = 'manage_goals';

export interface CreateGoalInput {
    uid?: string | null;
    title: string;
    periodType?: string | null;
    deadline?: string | null;
    keyResults?: unknown[] | null;
    sortOrder?: number | null;
}

export interface UpdateGoalInput {
    uid?: string | null;
    id: string;
    title?: string;
    periodType?: string;
    deadline?: string | null;
    status?: string;
    keyResults?: unknown[];
    sortOrder?: number;
    matchConcepts?: unknown[];
}

export async function invokeManageGoalsList(uid?: string | null): Promise<ItemsReply<Goal>> {
    const reader = readerUid(uid);
    if (reader === null) return { items: [] };
    return invokeCommand(COMMAND, { action: 'list', uid: reader });
}

export async function invokeManageGoalsCreate(input: CreateGoalInput): Promise<ItemReply<Goal>> {
    return invokeCommand(COMMAND, {
        action: 'create',
        uid: writerUid(input.uid),
        title: input.title,
        periodType: input.periodType ?? 'month',
        deadline: input.deadline ?? null,
        keyResults: input.keyResults ?? [],
        sortOrder: input.sortOrder ?? 0,
    });
}

export async function invokeManageGoalsUpdate(input: UpdateGoalInput): Promise<ItemReply<Goal>> {
    return invokeCommand(COMMAND, {
        action: 'update',
        uid: writerUid(input.uid),
        id: input.id,
        ...givenFields(input, [
            'title',
            'periodType',
            'deadline',
            'status',
            'keyResults',
            'sortOrder',
            'matchConcepts',
        ]),
    });
}

export async function invokeManageGoalsDelete(id: string, uid?: string | null): Promise<OkReply> {
    return invokeCommand(COMMAND, { action: 'delete', uid: writerUid(uid), id });
}
