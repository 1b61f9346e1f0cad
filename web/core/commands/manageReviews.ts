import { invokeCommand } from '../invoke';
import { givenFields, readerUid, writerUid } from './args';
import type { ItemReply, ItemsReply, Review } from './types';

const COMMAND = 'manage_reviews';

export interface ReviewFilters {
    periodType?: string | null;
    goalId?: string | null;
}

export interface CreateReviewInput {
    uid?: string | null;
    periodType: string;
    periodStart: string;
    periodEnd: string;
    content?: string | null;
    goalId?: string | null;
    status?: string | null;
}

export interface UpdateReviewInput {
    uid?: string | null;
    id: string;
    content?: string;
    status?: string;
    goalId?: string | null;
    aiContent?: string | null;
}

export async function invokeManageReviewsList(
    uid?: string | null,
    filters: ReviewFilters = {},
): Promise<ItemsReply<Review>> {
    const reader = readerUid(uid);
    if (reader === null) return { items: [] };
    const args: Record<string, unknown> = { action: 'list', uid: reader };
    if (filters.periodType) args.periodType = filters.periodType;
    if (filters.goalId) args.goalId = filters.goalId;
    return invokeCommand(COMMAND, args);
}

export async function invokeManageReviewsCreate(
    input: CreateReviewInput,
): Promise<ItemReply<Review>> {
    return invokeCommand(COMMAND, {
        action: 'create',
        uid: writerUid(input.uid),
        periodType: input.periodType,
        periodStart: input.periodStart,
        periodEnd: input.periodEnd,
        content: input.content ?? '',
        goalId: input.goalId ?? null,
        status: input.status ?? 'draft',
    });
}

export async function invokeManageReviewsUpdate(
    input: UpdateReviewInput,
): Promise<ItemReply<Review>> {
    return invokeCommand(COMMAND, {
        action: 'update',
        uid: writerUid(input.uid),
        id: input.id,
        ...givenFields(input, ['content', 'status', 'goalId', 'aiContent']),
    });
}
