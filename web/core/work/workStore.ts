import { create } from 'zustand';
import { invokeGetMemos } from '../commands/getMemos';
import { invokeManageCountdownsList } from '../commands/manageCountdowns';
import { invokeManageGoalsList } from '../commands/manageGoals';
import { invokeManageReviewsList } from '../commands/manageReviews';
import { errorText } from '../invoke';
import { isRecord } from '../storage';
import { workKey } from './cache';
import { nowIso } from './dates';
import { executeOutboxOp } from './executeOutboxOp';
import { isTempId, newTempId } from './ids';
import { createWorkJournal, type WorkChange } from './journal';
import { mergeMemoFirstPage, mergeServerItems } from './merge';
import { sharedWith } from './sameData';
import {
    emptyWorkData,
    memoList,
    type CalendarCountdown,
    type Goal,
    type ListKey,
    type Memo,
    type MemoKind,
    type OutboxOp,
    type OutboxOpKind,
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
    /** Nobody is signed in: the store holds no one's work; what is stored stays stored. */
    unload(): void;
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
// Temporary ids already replaced, so a view still holding one writes to the server id.
const renamedIds = new Map<string, string>();
let listening = false;

const journal = createWorkJournal((uid, data) => show(uid, data));

/** Shows the user's work when the store holds that user; what did not change stays as it was. */
function show(uid: string, data: WorkData): void {
    const state = useWorkStore.getState();
    if (state.uid === uid) useWorkStore.setState(sharedWith(pickData(state), data));
}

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
    op: OutboxOpKind,
    recordId: string,
    payload: Record<string, unknown>,
): OutboxOp {
    return { id: newTempId(), uid, entity, op, recordId, payload, createdAt: nowIso() };
}

/** Changes run again on fresher data, so an operation joins the queue only once. */
function withOp(outbox: OutboxOp[], op: OutboxOp): OutboxOp[] {
    return outbox.some((queued) => queued.id === op.id) ? outbox : [...outbox, op];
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
    // The record may be here under the server id already (another page stored what a sync
    // brought while this page could not store its lists): the renamed one takes its place.
    const rename = <T extends WorkRecord>(items: T[]) =>
        items
            .filter((item) => item.id !== serverId || !items.some((held) => held.id === tempId))
            .map((item) => (item.id === tempId ? { ...item, id: serverId } : item));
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

function deletePayload(create: OutboxOp): Record<string, unknown> {
    return create.entity === 'memo' ? { kind: create.payload.kind } : {};
}

/**
 * What a sent operation leaves behind: it leaves the queue, and a create gives its record
 * the server id. A record deleted while its create was on its way is deleted on the server
 * too, behind everything queued so far.
 */
function sentChange(op: OutboxOp, serverId: string | null): WorkChange {
    const followUp =
        serverId !== null && op.op === 'create'
            ? makeOp(op.uid, op.entity, 'delete', serverId, deletePayload(op))
            : null;
    return (data) => {
        let next = data;
        if (serverId !== null) next = renameInData(next, op.recordId, serverId);
        let outbox = next.outbox.filter((queued) => queued.id !== op.id);
        if (followUp !== null && next.tombstones[op.entity][op.recordId] !== undefined) {
            outbox = withOp(outbox, followUp);
        }
        return { ...next, outbox };
    };
}

export const useWorkStore = create<WorkState>()((set, get) => {
    /** The user's work as this page sees it now. */
    function current(uid: string): WorkData {
        const state = get();
        return state.uid === uid ? pickData(state) : journal.view(uid);
    }

    /** Applies a change here at once and hands it on to storage. */
    function apply(uid: string, change: WorkChange): { data: WorkData; stored: Promise<void> } {
        const data = change(current(uid), journal.sendingHere());
        show(uid, data);
        return { data, stored: journal.record(uid, change) };
    }

    function startReplay(): void {
        void get().flushOutbox();
    }

    async function replay(): Promise<void> {
        const uid = get().uid;
        if (uid === null) return;
        // One page sends at a time; each operation is taken from the queue as stored then.
        await journal.replayTurn(uid, async () => {
            for (;;) {
                if (get().uid !== uid) return;
                const head = await journal.takeHead(uid);
                if (head === null) return;
                const { op } = head;
                let serverId: string | null;
                try {
                    serverId = await executeOutboxOp(op);
                } catch (error) {
                    head.abandon();
                    console.warn(
                        '[workStore] outbox replay stopped',
                        op.entity,
                        op.op,
                        errorText(error),
                    );
                    return;
                }
                if (serverId !== null) renamedIds.set(op.recordId, serverId);
                await head.finish(sentChange(op, serverId));
            }
        });
    }

    function enqueueCreate<T extends WorkRecord>(
        uid: string,
        list: ListKey,
        entity: WorkEntity,
        record: T,
        payload: Changes,
        place: 'first' | 'last' = 'first',
    ): T {
        const op = makeOp(uid, entity, 'create', record.id, payload);
        apply(uid, (data) => {
            const items = data[list] as WorkRecord[];
            const placed = items.some((item) => item.id === record.id)
                ? items
                : place === 'first'
                  ? [record, ...items]
                  : [...items, record];
            return { ...data, [list]: placed, outbox: withOp(data.outbox, op) };
        });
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
        const fields = withoutId(changes);
        const updatedAt = nowIso();
        const op = makeOp(uid, entity, 'update', id, { ...fields, ...extra });
        const { data } = apply(uid, (data) => {
            // A temporary record without a queued create was deleted (unless its create was
            // sent here and storage already has the queue without it); an update of it could
            // never be sent and would hold up every later write.
            if (
                isTempId(id) &&
                !renamedIds.has(id) &&
                !data.outbox.some((queued) => queued.recordId === id && queued.op === 'create')
            ) {
                return data;
            }
            const items = (data[list] as WorkRecord[]).map((item) =>
                item.id === id ? { ...item, ...fields, updatedAt } : item,
            );
            return { ...data, [list]: items, outbox: withOp(data.outbox, op) };
        });
        if (data.outbox.some((queued) => queued.id === op.id)) startReplay();
    }

    /** Returns whether an operation is now queued for the delete. */
    function enqueueDelete(
        uid: string,
        list: ListKey,
        entity: WorkEntity,
        givenId: string,
        payload: Record<string, unknown>,
    ): boolean {
        const id = renamedIds.get(givenId) ?? givenId;
        const deletedAt = nowIso();
        const op = makeOp(uid, entity, 'delete', id, payload);
        const { data } = apply(uid, (data, sending) => {
            const tombstones = {
                ...data.tombstones,
                [entity]: { ...data.tombstones[entity], [id]: deletedAt },
            };
            const items = (data[list] as WorkRecord[]).filter((item) => item.id !== id);
            // A temporary record's queued operations go with it, except a create already on
            // its way: once it answers, the delete follows with the server id.
            const outbox = isTempId(id)
                ? data.outbox.filter(
                      (queued) =>
                          queued.recordId !== id ||
                          (queued.op === 'create' && sending.has(queued.id)),
                  )
                : withOp(data.outbox, op);
            return { ...data, [list]: items, tombstones, outbox };
        });
        return data.outbox.some((queued) => queued.id === op.id);
    }

    function replaceRecord(uid: string, list: 'goals' | 'reviews', record: WorkRecord): void {
        apply(uid, (data) => {
            const items = data[list] as WorkRecord[];
            const at = items.findIndex((item) => item.id === record.id);
            const next =
                at === -1 ? [record, ...items] : items.map((item, i) => (i === at ? record : item));
            return { ...data, [list]: next };
        });
    }

    async function syncList(
        uid: string,
        list: 'goals' | 'countdowns' | 'reviews',
        entity: WorkEntity,
        read: (uid: string) => Promise<unknown>,
    ): Promise<void> {
        const server = itemsOf(await read(uid));
        await apply(uid, (data) => ({
            ...data,
            [list]: mergeServerItems(
                data[list] as WorkRecord[],
                server,
                queuedIds(data.outbox, entity),
                data.tombstones[entity],
            ),
        })).stored;
    }

    function listen(): void {
        if (listening || typeof window === 'undefined') return;
        listening = true;
        window.addEventListener('online', () => {
            if (get().uid !== null) startReplay();
        });
        // Another page over the same storage changed this user's work.
        window.addEventListener('storage', (event) => {
            const uid = get().uid;
            if (uid === null) return;
            if (event.key !== null && !event.key.startsWith(workKey(uid, ''))) return;
            show(uid, journal.view(uid));
        });
        window.addEventListener('pagehide', () => journal.saveBeforeLeaving());
    }

    return {
        ...emptyWorkState(),

        hydrate(uid) {
            const data = journal.view(uid);
            const state = get();
            // Reloading the user already on screen redraws only what storage holds differently.
            const shown = state.uid === uid ? sharedWith(pickData(state), data) : data;
            set({ ...shown, uid, hydrated: true });
            listen();
            return {
                hadGoals: data.goals.length > 0,
                hadMemos: data.memosTodo.length > 0 || data.memosNote.length > 0,
                hadCountdowns: data.countdowns.length > 0,
                hadReviews: data.reviews.length > 0,
            };
        },

        unload() {
            set({ ...emptyWorkData(), uid: null });
        },

        syncGoals: (uid) => syncList(uid, 'goals', 'goal', (u) => invokeManageGoalsList(u)),
        syncCountdowns: (uid) =>
            syncList(uid, 'countdowns', 'countdown', (u) => invokeManageCountdownsList(u)),
        syncReviews: (uid) => syncList(uid, 'reviews', 'review', (u) => invokeManageReviewsList(u)),

        async syncMemos(uid, kind) {
            const reply = await invokeGetMemos(uid, 0, kind);
            const page = itemsOf<Memo>(reply);
            const list = memoList(kind);
            await apply(uid, (data) => ({
                ...data,
                [list]: mergeMemoFirstPage(
                    data[list],
                    page,
                    data.memoFirstPageIds[kind],
                    queuedIds(data.outbox, 'memo'),
                    data.tombstones.memo,
                ),
                memoFirstPageIds: { ...data.memoFirstPageIds, [kind]: page.map((m) => m.id) },
                memoHasMore: { ...data.memoHasMore, [kind]: reply.hasMore === true },
            })).stored;
        },

        async appendMemos(uid, kind, offset) {
            const reply = await invokeGetMemos(uid, offset, kind);
            const page = itemsOf<Memo>(reply);
            const list = memoList(kind);
            await apply(uid, (data) => ({
                ...data,
                [list]: mergeServerItems(
                    data[list],
                    page,
                    queuedIds(data.outbox, 'memo'),
                    data.tombstones.memo,
                ),
                memoHasMore: { ...data.memoHasMore, [kind]: reply.hasMore === true },
            })).stored;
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
            enqueueDelete(uid, 'goals', 'goal', id, {});
            startReplay();
        },

        enqueueDeleteCountdown(uid, id) {
            enqueueDelete(uid, 'countdowns', 'countdown', id, {});
            startReplay();
        },

        enqueueDeleteMemo(uid, kind, id) {
            if (enqueueDelete(uid, memoList(kind), 'memo', id, { kind })) startReplay();
        },

        replaceGoal: (uid, record) => replaceRecord(uid, 'goals', record),
        replaceReview: (uid, record) => replaceRecord(uid, 'reviews', record),

        replaceTempId(tempId, serverId) {
            const uid = get().uid;
            if (uid === null) return;
            renamedIds.set(tempId, serverId);
            apply(uid, (data) => renameInData(data, tempId, serverId));
        },
    };
});

/** Settles once every change made so far has had its turn at storage. */
export function workSaved(): Promise<void> {
    return journal.saved();
}

/** The store's empty state, as at page start. */
export function emptyWorkState(): Pick<WorkState, 'uid' | 'hydrated'> & WorkData {
    return { uid: null, hydrated: false, ...emptyWorkData() };
}

/** The id a record has now: a temporary id this page saw replaced gives the server's id. */
export function currentRecordId(id: string): string {
    return renamedIds.get(id) ?? id;
}

/**
 * The first id this page knew the record by: the temporary id of a record created here,
 * else its own id. Views key what they hold of a record (rows, drafts, the selection) by
 * it, so the answer of a create does not take it away while the user types.
 */
export function firstRecordId(id: string): string {
    let first = id;
    // Should the cloud hand an id out twice, the record created last here keeps it.
    for (const [tempId, serverId] of renamedIds) if (serverId === id) first = tempId;
    return first;
}

/** Views mark a record as not yet synchronised while it is pending. */
export function isPendingRecord(state: Pick<WorkData, 'outbox'>, id: string): boolean {
    return isTempId(id) || state.outbox.some((op) => op.recordId === id);
}
