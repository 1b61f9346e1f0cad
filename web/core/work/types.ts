import type {
    CalendarCountdown,
    Goal,
    Memo,
    MemoKind,
    Review,
    WorkRecord,
} from '../commands/types';

export type { CalendarCountdown, Goal, Memo, MemoKind, Review, WorkRecord };

export type WorkEntity = 'goal' | 'memo' | 'countdown' | 'review';
export type OutboxOpKind = 'create' | 'update' | 'delete';

/** One queued write; the outbox is stored oldest first. */
export interface OutboxOp {
    id: string;
    uid: string;
    entity: WorkEntity;
    op: OutboxOpKind;
    recordId: string;
    payload: Record<string, unknown>;
    createdAt: string;
}

/** Deletion time (ISO text) by record id. */
export type Tombstones = Record<string, string>;

/** One stored record list of one user. */
export interface WorkCache<T extends WorkRecord = WorkRecord> {
    savedAt: number;
    items: T[];
    tombstones: Tombstones;
    firstPageIds?: string[];
    hasMore?: boolean;
}

export type ListKey = 'goals' | 'memosTodo' | 'memosNote' | 'countdowns' | 'reviews';

export const LIST_KEYS: readonly ListKey[] = [
    'goals',
    'memosTodo',
    'memosNote',
    'countdowns',
    'reviews',
];

/** Everything the work store keeps for one user. */
export interface WorkData {
    goals: Goal[];
    memosTodo: Memo[];
    memosNote: Memo[];
    countdowns: CalendarCountdown[];
    reviews: Review[];
    tombstones: Record<WorkEntity, Tombstones>;
    memoHasMore: Record<MemoKind, boolean>;
    memoFirstPageIds: Record<MemoKind, string[]>;
    outbox: OutboxOp[];
}

export function entityOfList(list: ListKey): WorkEntity {
    switch (list) {
        case 'goals':
            return 'goal';
        case 'memosTodo':
        case 'memosNote':
            return 'memo';
        case 'countdowns':
            return 'countdown';
        case 'reviews':
            return 'review';
    }
}

export function memoList(kind: MemoKind): 'memosTodo' | 'memosNote' {
    return kind === 'todo' ? 'memosTodo' : 'memosNote';
}

export function emptyWorkData(): WorkData {
    return {
        goals: [],
        memosTodo: [],
        memosNote: [],
        countdowns: [],
        reviews: [],
        tombstones: { goal: {}, memo: {}, countdown: {}, review: {} },
        memoHasMore: { todo: false, note: false },
        memoFirstPageIds: { todo: [], note: [] },
        outbox: [],
    };
}
