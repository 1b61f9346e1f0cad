import {
    isRecord,
    readJson,
    readText,
    removeKey,
    storageOwner,
    writeJson,
    writeText,
} from '../storage';
import { isTempId } from './ids';
import {
    emptyWorkData,
    entityOfList,
    LIST_KEYS,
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

function cacheOf(list: ListKey, data: WorkData): WorkCache {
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
    return cache;
}

/** The lists whose stored value differs between the two states (changes copy what they touch). */
function changedLists(before: WorkData, after: WorkData): ListKey[] {
    return LIST_KEYS.filter((list) => {
        const entity = entityOfList(list);
        if (before[list] !== after[list]) return true;
        if (before.tombstones[entity] !== after.tombstones[entity]) return true;
        if (list !== 'memosTodo' && list !== 'memosNote') return false;
        const kind = list === 'memosTodo' ? 'todo' : 'note';
        return (
            before.memoFirstPageIds[kind] !== after.memoFirstPageIds[kind] ||
            before.memoHasMore[kind] !== after.memoHasMore[kind]
        );
    });
}

/** The number of the last stored write of the user's work (0 before the first). */
export function readRevision(uid: string): number {
    const value = readJson(workKey(uid, 'revision'));
    return typeof value === 'number' && Number.isSafeInteger(value) ? value : 0;
}

export function writeRevision(uid: string, revision: number): void {
    writeJson(workKey(uid, 'revision'), revision);
}

/**
 * Stores what changed from `before` to `after` as write number `revision`, all or nothing,
 * the outbox first: a list is never stored ahead of the queued operation that will send its
 * change, and a shrinking queue makes room for the lists. The number goes last, so a page
 * that sees it sees the whole write. When storage refuses a write, the
 * values already written go back, and storage keeps `before`.
 */
export function saveWorkData(
    uid: string,
    before: WorkData,
    after: WorkData,
    revision: number,
): 'saved' | 'unchanged' | 'refused' {
    const writes: [string, unknown][] = [];
    if (before.outbox !== after.outbox) writes.push([workKey(uid, 'outbox'), after.outbox]);
    for (const list of changedLists(before, after)) {
        writes.push([listKey(uid, list), cacheOf(list, after)]);
    }
    if (writes.length === 0) return 'unchanged';
    writes.push([workKey(uid, 'revision'), revision]);
    const written: [string, string | null][] = [];
    for (const [key, value] of writes) {
        const previous = readText(key);
        if (writeJson(key, value)) {
            written.push([key, previous]);
            continue;
        }
        for (const [done, old] of written.reverse()) {
            if (!(old === null ? removeKey(done) : writeText(done, old))) {
                console.warn('[workStore] could not restore', done);
            }
        }
        return 'refused';
    }
    return 'saved';
}

/**
 * The work without temporary records that no queued create will send. The queue is stored
 * ahead of the lists when the lists no longer fit, so a record whose create was sent can
 * be left under its temporary id; the cloud holds it and the next sync brings it back.
 */
export function withoutOrphans(data: WorkData): WorkData {
    const creating = new Set(
        data.outbox.filter((op) => op.op === 'create').map((op) => op.recordId),
    );
    let next = data;
    for (const list of LIST_KEYS) {
        const items = data[list] as WorkRecord[];
        const kept = items.filter((item) => !isTempId(item.id) || creating.has(item.id));
        if (kept.length !== items.length) next = { ...next, [list]: kept };
    }
    return next;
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
