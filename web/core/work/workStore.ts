import { create } from 'zustand';
import { invokeGetMemos } from '../commands/getMemos';
import { invokeManageCountdownsList } from '../commands/manageCountdowns';
import { invokeManageGoalsList } from '../commands/manageGoals';
import { invokeManageReviewsList } from '../commands/manageReviews';
import { errorText } from '../invoke';
import { isRecord } from '../storage';
import { loadWorkData, writeList, writeOutbox } from './cache';
import { nowIso } from './dates';
import { executeOutboxOp } from './executeOutboxOp';
import { isTempId, newTempId } from './ids';
import { mergeMemoFirstPage, mergeServerItems } from './merge';
import {
    emptyWorkData,
    LIST_KEYS,
    memoList,
    type CalendarCountdown,
    type Goal,
    type ListKey,
    type Memo,
    type MemoKind,
    type OutboxOp,
    type Review,
    type WorkData,
    type WorkEntity,
    type WorkRecord,
} from './types';

export interface HydrateResult {
    hadGoals: boolean;
    hadMemos: boolean;
    hadCountdowns: boolean;
    hadReviews: boolean;
}

export interface NewGoal {
    uid: string;
    title: string;
    keyResults?: unknown[];
    periodType?: string;
    deadline?: string | null;
    sortOrder?: number;
}

export interface NewMemo {
    uid: string;
    kind: MemoKind;
    content: string;
    dueDate?: string | null;
    goalId?: string | null;
}

export interface NewCountdown {
    uid: string;
    title: string;
    targetDate: string;
    category?: string;
    recurrence?: string;
    rule?: Record<string, unknown>;
}

export interface NewReview {
    uid: string;
    goalId?: string | null;
    periodType: string;
    periodStart: string;
    periodEnd: string;
    content?: string;
}

export type Changes = Record<string, unknown>;

export interface WorkState extends WorkData {
    /** The user whose data is loaded. */
    uid: string | null;
    hydrated: boolean;

    hydrate(uid: string): HydrateResult;
    syncGoals(uid: string): Promise<void>;
    syncCountdowns(uid: string): Promise<void>;
    syncReviews(uid: string): Promise<void>;
    syncMemos(uid: string, kind: MemoKind): Promise<void>;
    appendMemos(uid: string, kind: MemoKind, offset: number): Promise<void>;
    /** Settles when this replay and every earlier one have finished; never rejects. */
    flushOutbox(): Promise<void>;
    enqueueCreateGoal(input: NewGoal): Goal;
    enqueueCreateMemo(input: NewMemo): Memo;
    enqueueCreateCountdown(input: NewCountdown): CalendarCountdown;
    enqueueCreateReview(input: NewReview): Review;
    enqueueUpdateGoal(uid: string, id: string, changes: Changes): void;
    enqueueUpdateCountdown(uid: string, id: string, changes: Changes): void;
    enqueueUpdateReview(uid: string, id: string, changes: Changes): void;
    enqueueUpdateMemo(uid: string, kind: MemoKind, id: string, changes: Changes): void;
    enqueueDeleteGoal(uid: string, id: string): void;
    enqueueDeleteCountdown(uid: string, id: string): void;
    enqueueDeleteMemo(uid: string, kind: MemoKind, id: string): void;
    replaceGoal(uid: string, record: Goal): void;
    replaceReview(uid: string, record: Review): void;
    replaceTempId(tempId: string, serverId: string): void;
}

// Replays run one after another on this chain, page-wide.
let replayChain: Promise<void> = Promise.resolve();
// The operation being sent right now, if any.
let inFlight: OutboxOp | null = null;
// Temporary ids already replaced, so a view still holding one writes to the server id.
const renamedIds = new Map<string, string>();
let listeningOnline = false;

function pickData(state: WorkData): WorkData {
    const { goals, memosTodo, memosNote, countdowns, reviews } = state;
    const { tombstones, memoHasMore, memoFirstPageIds, outbox } = state;
    return {
        goals,
        memosTodo,
        memosNote,
        countdowns,
        reviews,
        tombstones,
        memoHasMore,
        memoFirstPageIds,
        outbox,
    };
}

function queuedIds(outbox: readonly OutboxOp[], entity: WorkEntity): Set<string> {
    return new Set(outbox.filter((op) => op.entity === entity).map((op) => op.recordId));
}

function makeOp(
    uid: string,
    entity: WorkEntity,
    op: OutboxOp['op'],
    recordId: string,
    payload: Record<string, unknown>,
): OutboxOp {
    return { id: newTempId(), uid, entity, op, recordId, payload, createdAt: nowIso() };
}

function itemsOf<T extends WorkRecord>(reply: unknown): T[] {
    if (!isRecord(reply) || !Array.isArray(reply.items)) throw new Error('unreadable reply');
    return reply.items.filter((item): item is T => isRecord(item) && typeof item.id === 'string');
}

function withoutId(changes: Changes): Changes {
    const { id: _ignored, ...rest } = changes;
    return rest;
}

/** Gives a temporary id's records and queued operations the server id. */
function renameInData(data: WorkData, tempId: string, serverId: string): WorkData {
    const rename = <T extends WorkRecord>(items: T[]) =>
        items.map((item) => (item.id === tempId ? { ...item, id: serverId } : item));
    // A record deleted while its create was under way keeps its tombstone under the new id
    // too, so a sync cannot bring it back before the queued delete reaches the server.
    const tombstones = { ...data.tombstones };
    for (const entity of Object.keys(tombstones) as WorkEntity[]) {
        const deletedAt = tombstones[entity][tempId];
        if (deletedAt !== undefined) {
            tombstones[entity] = { ...tombstones[entity], [serverId]: deletedAt };
        }
    }
    return {
        ...data,
        goals: rename(data.goals),
        memosTodo: rename(data.memosTodo),
        memosNote: rename(data.memosNote),
        countdowns: rename(data.countdowns),
        reviews: rename(data.reviews),
        tombstones,
        outbox: data.outbox.map((op) =>
            op.recordId === tempId ? { ...op, recordId: serverId } : op,
        ),
    };
}

export const useWorkStore = create<WorkState>()((set, get) => {
    /** The user's data: in memory when that user is loaded, else as stored. */
    function dataOf(uid: string): WorkData {
        const state = get();
        return state.uid === uid ? pickData(state) : loadWorkData(uid);
    }

    /** Storage first, then the state, so both agree after every operation. */
    function commit(uid: string, next: WorkData, lists: readonly ListKey[], outbox: boolean) {
        for (const list of lists) writeList(uid, list, next);
        if (outbox) writeOutbox(uid, next.outbox);
        if (get().uid === uid) set(next);
    }

    function startReplay(): void {
        void get().flushOutbox();
    }

    async function replay(): Promise<void> {
        const uid = get().uid;
        if (uid === null) return;
        for (;;) {
            if (get().uid !== uid) return;
            const op = get().outbox[0];
            if (op === undefined || op.uid !== uid) return;
            let serverId: string | null;
            inFlight = op;
            try {
                serverId = await executeOutboxOp(op);
            } catch (error) {
                console.warn(
                    '[workStore] outbox replay stopped',
                    op.entity,
                    op.op,
                    errorText(error),
                );
                return;
            } finally {
                inFlight = null;
            }
            let data = dataOf(uid);
            if (serverId !== null) {
                renamedIds.set(op.recordId, serverId);
                data = renameInData(data, op.recordId, serverId);
            }
            data = { ...data, outbox: data.outbox.filter((queued) => queued.id !== op.id) };
            commit(uid, data, serverId !== null ? LIST_KEYS : [], true);
        }
    }

    function enqueueCreate<T extends WorkRecord>(
        uid: string,
        list: ListKey,
        entity: WorkEntity,
        record: T,
        payload: Changes,
        place: 'first' | 'last' = 'first',
    ): T {
        const data = dataOf(uid);
        const op = makeOp(uid, entity, 'create', record.id, payload);
        const current = data[list] as WorkRecord[];
        const items = place === 'first' ? [record, ...current] : [...current, record];
        commit(uid, { ...data, [list]: items, outbox: [...data.outbox, op] }, [list], true);
        startReplay();
        return record;
    }

    function enqueueUpdate(
        uid: string,
        list: ListKey,
        entity: WorkEntity,
        givenId: string,
        changes: Changes,
        extra: Changes = {},
    ): void {
        const id = renamedIds.get(givenId) ?? givenId;
        const data = dataOf(uid);
        // A temporary record without a queued create was deleted; an update of it could
        // never be sent and would hold up every later write.
        if (isTempId(id) && !data.outbox.some((op) => op.recordId === id && op.op === 'create')) {
            return;
        }
        const fields = withoutId(changes);
        const updatedAt = nowIso();
        const items = (data[list] as WorkRecord[]).map((item) =>
            item.id === id ? { ...item, ...fields, updatedAt } : item,
        );
        const op = makeOp(uid, entity, 'update', id, { ...fields, ...extra });
        commit(uid, { ...data, [list]: items, outbox: [...data.outbox, op] }, [list], true);
        startReplay();
    }

    /** Returns whether an operation is now queued for the delete. */
    function enqueueDelete(
        uid: string,
        lists: readonly ListKey[],
        list: ListKey,
        entity: WorkEntity,
        givenId: string,
        payload: Record<string, unknown>,
    ): boolean {
        const id = renamedIds.get(givenId) ?? givenId;
        const data = dataOf(uid);
        const tombstones = {
            ...data.tombstones,
            [entity]: { ...data.tombstones[entity], [id]: nowIso() },
        };
        const items = (data[list] as WorkRecord[]).filter((item) => item.id !== id);
        let outbox: OutboxOp[];
        let queued = false;
        if (!isTempId(id)) {
            outbox = [...data.outbox, makeOp(uid, entity, 'delete', id, payload)];
            queued = true;
        } else {
            // A create already on its way will make the record on the server; keep it and
            // queue the delete behind it, so the delete follows with the server id.
            const sending =
                inFlight?.uid === uid && inFlight.recordId === id && inFlight.op === 'create'
                    ? inFlight.id
                    : null;
            outbox = data.outbox.filter((op) => op.recordId !== id || op.id === sending);
            if (sending !== null) {
                outbox.push(makeOp(uid, entity, 'delete', id, payload));
                queued = true;
            }
        }
        commit(uid, { ...data, [list]: items, tombstones, outbox }, lists, true);
        return queued;
    }

    function replaceRecord(uid: string, list: 'goals' | 'reviews', record: WorkRecord): void {
        const data = dataOf(uid);
        const items = data[list] as WorkRecord[];
        const at = items.findIndex((item) => item.id === record.id);
        const next =
            at === -1 ? [record, ...items] : items.map((item, i) => (i === at ? record : item));
        commit(uid, { ...data, [list]: next }, [list], false);
    }

    async function syncList(
        uid: string,
        list: 'goals' | 'countdowns' | 'reviews',
        entity: WorkEntity,
        read: (uid: string) => Promise<unknown>,
    ): Promise<void> {
        const server = itemsOf(await read(uid));
        const data = dataOf(uid);
        const merged = mergeServerItems(
            data[list] as WorkRecord[],
            server,
            queuedIds(data.outbox, entity),
            data.tombstones[entity],
        );
        commit(uid, { ...data, [list]: merged }, [list], false);
    }

    return {
        ...emptyWorkState(),

        hydrate(uid) {
            const data = loadWorkData(uid);
            set({ ...data, uid, hydrated: true });
            if (!listeningOnline && typeof window !== 'undefined') {
                listeningOnline = true;
                window.addEventListener('online', () => {
                    if (get().uid !== null) startReplay();
                });
            }
            return {
                hadGoals: data.goals.length > 0,
                hadMemos: data.memosTodo.length > 0 || data.memosNote.length > 0,
                hadCountdowns: data.countdowns.length > 0,
                hadReviews: data.reviews.length > 0,
            };
        },

        syncGoals: (uid) => syncList(uid, 'goals', 'goal', (u) => invokeManageGoalsList(u)),
        syncCountdowns: (uid) =>
            syncList(uid, 'countdowns', 'countdown', (u) => invokeManageCountdownsList(u)),
        syncReviews: (uid) => syncList(uid, 'reviews', 'review', (u) => invokeManageReviewsList(u)),

        async syncMemos(uid, kind) {
            const reply = await invokeGetMemos(uid, 0, kind);
            const page = itemsOf<Memo>(reply);
            const data = dataOf(uid);
            const list = memoList(kind);
            const merged = mergeMemoFirstPage(
                data[list],
                page,
                data.memoFirstPageIds[kind],
                queuedIds(data.outbox, 'memo'),
                data.tombstones.memo,
            );
            commit(
                uid,
                {
                    ...data,
                    [list]: merged,
                    memoFirstPageIds: { ...data.memoFirstPageIds, [kind]: page.map((m) => m.id) },
                    memoHasMore: { ...data.memoHasMore, [kind]: reply.hasMore === true },
                },
                [list],
                false,
            );
        },

        async appendMemos(uid, kind, offset) {
            const reply = await invokeGetMemos(uid, offset, kind);
            const page = itemsOf<Memo>(reply);
            const data = dataOf(uid);
            const list = memoList(kind);
            const merged = mergeServerItems(
                data[list],
                page,
                queuedIds(data.outbox, 'memo'),
                data.tombstones.memo,
            );
            commit(
                uid,
                {
                    ...data,
                    [list]: merged,
                    memoHasMore: { ...data.memoHasMore, [kind]: reply.hasMore === true },
                },
                [list],
                false,
            );
        },

        flushOutbox() {
            const run = replayChain.then(() =>
                replay().catch((error: unknown) => {
                    console.warn('[workStore] outbox replay failed', errorText(error));
                }),
            );
            replayChain = run;
            return run;
        },

        enqueueCreateGoal({ uid, title, keyResults, periodType, deadline, sortOrder }) {
            const now = nowIso();
            const record: Goal = {
                id: newTempId(),
                uid,
                title,
                keyResults,
                periodType,
                deadline,
                status: 'active',
                sortOrder,
                matchConcepts: [],
                createdAt: now,
                updatedAt: now,
            };
            return enqueueCreate(uid, 'goals', 'goal', record, {
                title,
                periodType,
                deadline,
                keyResults,
                sortOrder,
            });
        },

        enqueueCreateMemo({ uid, kind, content, dueDate = null, goalId = null }) {
            const now = nowIso();
            const record: Memo = {
                id: newTempId(),
                uid,
                content,
                isTodo: kind === 'todo',
                isDone: false,
                intentType: kind,
                intentTags: [],
                aiProcessedAt: null,
                dueDate,
                goalId,
                createdAt: now,
                updatedAt: now,
            };
            return enqueueCreate(uid, memoList(kind), 'memo', record, {
                content,
                intentType: kind,
                dueDate,
                goalId,
                kind,
            });
        },

        enqueueCreateCountdown({ uid, title, targetDate, category, recurrence, rule }) {
            const now = nowIso();
            const record: CalendarCountdown = {
                id: newTempId(),
                uid,
                title,
                targetDate,
                category,
                recurrence,
                rule,
                notes: '',
                createdAt: now,
                updatedAt: now,
            };
            return enqueueCreate(
                uid,
                'countdowns',
                'countdown',
                record,
                { title, targetDate, category, recurrence, rule },
                'last',
            );
        },

        enqueueCreateReview({
            uid,
            goalId = null,
            periodType,
            periodStart,
            periodEnd,
            content = '',
        }) {
            const now = nowIso();
            const record: Review = {
                id: newTempId(),
                uid,
                goalId,
                periodType,
                periodStart,
                periodEnd,
                content,
                aiContent: null,
                aiPromptVersion: null,
                status: 'draft',
                createdAt: now,
                updatedAt: now,
            };
            return enqueueCreate(uid, 'reviews', 'review', record, {
                periodType,
                periodStart,
                periodEnd,
                content,
                goalId,
            });
        },

        enqueueUpdateGoal: (uid, id, changes) => enqueueUpdate(uid, 'goals', 'goal', id, changes),
        enqueueUpdateCountdown: (uid, id, changes) =>
            enqueueUpdate(uid, 'countdowns', 'countdown', id, changes),
        enqueueUpdateReview: (uid, id, changes) =>
            enqueueUpdate(uid, 'reviews', 'review', id, changes),
        enqueueUpdateMemo: (uid, kind, id, changes) =>
            enqueueUpdate(uid, memoList(kind), 'memo', id, changes, { kind }),

        enqueueDeleteGoal(uid, id) {
            enqueueDelete(uid, ['goals'], 'goals', 'goal', id, {});
            startReplay();
        },

        enqueueDeleteCountdown(uid, id) {
            enqueueDelete(uid, ['countdowns'], 'countdowns', 'countdown', id, {});
            startReplay();
        },

        enqueueDeleteMemo(uid, kind, id) {
            // Both memo caches carry the one memo tombstone map.
            const queued = enqueueDelete(
                uid,
                ['memosTodo', 'memosNote'],
                memoList(kind),
                'memo',
                id,
                {
                    kind,
                },
            );
            if (queued) startReplay();
        },

        replaceGoal: (uid, record) => replaceRecord(uid, 'goals', record),
        replaceReview: (uid, record) => replaceRecord(uid, 'reviews', record),

        replaceTempId(tempId, serverId) {
            const uid = get().uid;
            if (uid === null) return;
            renamedIds.set(tempId, serverId);
            commit(uid, renameInData(dataOf(uid), tempId, serverId), LIST_KEYS, true);
        },
    };
});

/** The store's empty state, as at page start. */
export function emptyWorkState(): Pick<WorkState, 'uid' | 'hydrated'> & WorkData {
    return { uid: null, hydrated: false, ...emptyWorkData() };
}

/** Views mark a record as not yet synchronised while it is pending. */
export function isPendingRecord(state: Pick<WorkData, 'outbox'>, id: string): boolean {
    return isTempId(id) || state.outbox.some((op) => op.recordId === id);
}
