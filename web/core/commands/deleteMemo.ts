import { invokeCommand } from '../invoke';
import { writerUid } from './args';
import type { OkReply } from './types';

export async function invokeDeleteMemo(id: string, uid?: string | null): Promise<OkReply> {
    return invokeCommand<OkReply>('delete_memo', { id, uid: writerUid(uid) });
}
