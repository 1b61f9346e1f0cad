import { isRecord, readJson, storageOwner, writeJson } from '../storage';
import {
    emptyWorkData,
    entityOfList,
    type ListKey,
    type OutboxOp,
    type Tombstones,
    type WorkCache,
    type WorkData,
    type WorkRecord,
} from './types';

const SUFFIX: Record<ListKey, string> = {
    goals: 'goals',
    memosTodo: 'memos.todo',
    memosNote: 'memos.note',
    countdowns: 'countdowns',
    reviews: 'reviews',
};

export function workKey(uid: string, suffix: string): string {
    return `zemlo.work.${storageOwner(uid)}.${suffix}`;
}

export function listKey(uid: string, list: ListKey): string {
    return workKey(uid, SUFFIX[list]);
}

function isWorkRecord(value: unknown): value is WorkRecord {
    return isRecord(value) && typeof value.id === 'string';
}

function readTombstones(value: unknown): Tombstones {
    if (!isRecord(value)) return {};
    const out: Tombstones = {};
    for (const [id, at] of Object.entries(value)) if (typeof at === 'string') out[id] = at;
    return out;
}

export function readWorkCache(uid: string, list: ListKey): WorkCache | null {
    const value = readJson(listKey(uid, list));
    if (!isRecord(value) || !Array.isArray(value.items)) return null;
    const cache: WorkCache = {
        savedAt: typeof value.savedAt === 'number' ? value.savedAt : 0,
        items: value.items.filter(isWorkRecord),
        tombstones: readTombstones(value.tombstones),
        hasMore: value.hasMore === true,
    };
    if (Array.isArray(value.firstPageIds)) {
        cache.firstPageIds = value.firstPageIds.filter(
            (id): id is string => typeof id === 'string',
        );
    }
    return cache;
}

const ENTITIES = new Set(['goal', 'memo', 'countdown', 'review']);
const OPS = new Set(['create', 'update', 'delete']);

// An unreadable entry at the head of the queue would block every later write for good.
function isOutboxOp(value: unknown): value is OutboxOp {
    return (
        isRecord(value) &&
        typeof value.id === 'string' &&
        typeof value.uid === 'string' &&
        typeof value.recordId === 'string' &&
        ENTITIES.has(value.entity as string) &&
        OPS.has(value.op as string) &&
        isRecord(value.payload)
    );
}

export function readOutbox(uid: string): OutboxOp[] {
    const value = readJson(workKey(uid, 'outbox'));
    return Array.isArray(value) ? value.filter(isOutboxOp) : [];
}

export function writeOutbox(uid: string, outbox: OutboxOp[]): void {
    writeJson(workKey(uid, 'outbox'), outbox);
}

export function writeList(uid: string, list: ListKey, data: WorkData): void {
    const cache: WorkCache = {
        savedAt: Date.now(),
        items: data[list],
        tombstones: data.tombstones[entityOfList(list)],
    };
    if (list === 'memosTodo' || list === 'memosNote') {
        const kind = list === 'memosTodo' ? 'todo' : 'note';
        cache.firstPageIds = data.memoFirstPageIds[kind];
        cache.hasMore = data.memoHasMore[kind];
    }
    writeJson(listKey(uid, list), cache);
}

/** A user's stored work; anything missing or unreadable reads as empty. */
export function loadWorkData(uid: string): WorkData {
    const data = emptyWorkData();
    const goals = readWorkCache(uid, 'goals');
    const todo = readWorkCache(uid, 'memosTodo');
    const note = readWorkCache(uid, 'memosNote');
    const countdowns = readWorkCache(uid, 'countdowns');
    const reviews = readWorkCache(uid, 'reviews');
    data.goals = goals?.items ?? [];
    data.memosTodo = todo?.items ?? [];
    data.memosNote = note?.items ?? [];
    data.countdowns = countdowns?.items ?? [];
    data.reviews = reviews?.items ?? [];
    data.tombstones = {
        goal: goals?.tombstones ?? {},
        memo: { ...todo?.tombstones, ...note?.tombstones },
        countdown: countdowns?.tombstones ?? {},
        review: reviews?.tombstones ?? {},
    };
    data.memoHasMore = { todo: todo?.hasMore ?? false, note: note?.hasMore ?? false };
    data.memoFirstPageIds = { todo: todo?.firstPageIds ?? [], note: note?.firstPageIds ?? [] };
    data.outbox = readOutbox(uid);
    return data;
}
