import { invokeCreateMemo } from '../commands/createMemo';
import { invokeDeleteMemo } from '../commands/deleteMemo';
import {
    invokeManageCountdownsCreate,
    invokeManageCountdownsDelete,
    invokeManageCountdownsUpdate,
} from '../commands/manageCountdowns';
import {
    invokeManageGoalsCreate,
    invokeManageGoalsDelete,
    invokeManageGoalsUpdate,
} from '../commands/manageGoals';
import { invokeManageReviewsCreate, invokeManageReviewsUpdate } from '../commands/manageReviews';
import { invokeUpdateMemo } from '../commands/updateMemo';
import { isRecord } from '../storage';
import { isTempId } from './ids';
import type { OutboxOp } from './types';

const text = (value: unknown) => (value == null ? '' : String(value));
const number = (value: unknown) => {
    const n = Number(value ?? 0);
    return Number.isFinite(n) ? n : 0;
};

/** Copies the payload keys that are present, converted by `convert`. */
function present(
    payload: Record<string, unknown>,
    convert: Record<string, (value: unknown) => unknown>,
): Record<string, unknown> {
    const out: Record<string, unknown> = {};
    for (const [key, to] of Object.entries(convert)) {
        if (Object.hasOwn(payload, key) && payload[key] !== undefined) out[key] = to(payload[key]);
    }
    return out;
}

const same = (value: unknown) => value;

// A create is done only when its reply names the new record: without an id the temporary
// record could never be matched to the server's, so the operation stays queued.
function createdId(reply: unknown, member: 'item' | 'memo'): string {
    const record = isRecord(reply) ? reply[member] : undefined;
    const id = isRecord(record) ? record.id : undefined;
    if (typeof id !== 'string' || id.trim() === '') throw new Error('create reply without id');
    return id;
}

/**
 * Sends one queued write with the operation's user. Resolves with the server id of a
 * created record (else null); rejects when the write has to wait or failed.
 */
export async function executeOutboxOp(op: OutboxOp): Promise<string | null> {
    const { uid, payload, recordId: id } = op;
    if (op.op === 'update' && isTempId(id)) throw new Error('wait_create');
    if (op.op === 'delete' && isTempId(id)) return null;

    switch (op.entity) {
        case 'goal':
            if (op.op === 'create') {
                const reply = await invokeManageGoalsCreate({
                    uid,
                    title: text(payload.title),
                    periodType: payload.periodType as string | undefined,
                    deadline: (payload.deadline as string | null | undefined) ?? null,
                    keyResults: Array.isArray(payload.keyResults) ? payload.keyResults : [],
                    sortOrder: number(payload.sortOrder),
                });
                return createdId(reply, 'item');
            }
            if (op.op === 'update') {
                await invokeManageGoalsUpdate({
                    uid,
                    id,
                    ...present(payload, {
                        title: text,
                        periodType: same,
                        deadline: same,
                        status: same,
                        keyResults: same,
                        sortOrder: number,
                        matchConcepts: same,
                    }),
                });
                return null;
            }
            await invokeManageGoalsDelete(id, uid);
            return null;

        case 'memo': {
            const kind = typeof payload.kind === 'string' ? payload.kind : 'note';
            if (op.op === 'create') {
                const reply = await invokeCreateMemo({
                    uid,
                    content: text(payload.content),
                    intentType: payload.intentType == null ? kind : text(payload.intentType),
                    dueDate: (payload.dueDate as string | null | undefined) ?? null,
                    goalId: (payload.goalId as string | null | undefined) ?? null,
                });
                return createdId(reply, 'memo');
            }
            if (op.op === 'update') {
                // A cleared due date or goal travels as empty text.
                await invokeUpdateMemo({
                    uid,
                    id,
                    ...present(payload, {
                        content: text,
                        isDone: Boolean,
                        dueDate: text,
                        goalId: text,
                    }),
                });
                return null;
            }
            await invokeDeleteMemo(id, uid);
            return null;
        }

        case 'countdown':
            if (op.op === 'create') {
                const reply = await invokeManageCountdownsCreate({
                    uid,
                    title: text(payload.title),
                    targetDate: text(payload.targetDate),
                    category: payload.category as string | undefined,
                    recurrence: payload.recurrence as string | undefined,
                    rule: isRecord(payload.rule) ? payload.rule : {},
                });
                return createdId(reply, 'item');
            }
            if (op.op === 'update') {
                // Every changed field goes out: a field left behind here would be undone
                // by the next sync, which brings back the server's copy.
                await invokeManageCountdownsUpdate({
                    uid,
                    id,
                    ...present(payload, {
                        targetDate: text,
                        title: text,
                        notes: text,
                        category: same,
                        recurrence: same,
                        rule: same,
                    }),
                });
                return null;
            }
            await invokeManageCountdownsDelete(id, uid);
            return null;

        case 'review':
            if (op.op === 'create') {
                const reply = await invokeManageReviewsCreate({
                    uid,
                    periodType: text(payload.periodType),
                    periodStart: text(payload.periodStart),
                    periodEnd: text(payload.periodEnd),
                    content: text(payload.content),
                    goalId: (payload.goalId as string | null | undefined) ?? null,
                });
                return createdId(reply, 'item');
            }
            if (op.op === 'update') {
                await invokeManageReviewsUpdate({
                    uid,
                    id,
                    ...present(payload, {
                        content: text,
                        status: same,
                        goalId: same,
                        aiContent: same,
                    }),
                });
            }
            // There is no review delete; such an operation is simply done.
            return null;

        default:
            return null;
    }
}
