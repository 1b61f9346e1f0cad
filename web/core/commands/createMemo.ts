import { invokeCommand } from '../invoke';
import { writerUid } from './args';
import type { MemoReply } from './types';

export interface CreateMemoInput {
    uid?: string | null;
    content: string;
    intentType?: string | null;
    dueDate?: string | null;
    goalId?: string | null;
}

export async function invokeCreateMemo(input: CreateMemoInput): Promise<MemoReply> {
    return invokeCommand<MemoReply>('create_memo', {
        uid: writerUid(input.uid),
        content: input.content,
        intentType: input.intentType ?? 'note',
        dueDate: input.dueDate ?? null,
        goalId: input.goalId ?? null,
    });
}
