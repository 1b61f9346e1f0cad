import { invokeCommand } from '../invoke';
import { givenFields, writerUid } from './args';
import type { MemoReply } from './types';

export interface UpdateMemoInput {
    id: string;
    uid?: string | null;
    content?: string;
    isDone?: boolean;
    dueDate?: string | null;
    goalId?: string | null;
}

export async function invokeUpdateMemo(input: UpdateMemoInput): Promise<MemoReply> {
    return invokeCommand<MemoReply>('update_memo', {
        id: input.id,
        uid: writerUid(input.uid),
        ...givenFields(input, ['content', 'isDone', 'dueDate', 'goalId']),
    });
}
