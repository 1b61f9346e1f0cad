import { showToast } from '../stores/toastStore';
import {
    loadWorkData,
    readRevision,
    saveWorkData,
    withoutOrphans,
    workKey,
    writeRevision,
} from './cache';
import { heldLockNames, holdLock, withLock } from './locks';
import { latestRevision, publishRevision, storageCatchesUp } from './revisions';
import type { OutboxOp, WorkData } from './types';

export const STORAGE_REFUSED_TEXT = '本地存储已满，未同步的内容可能丢失';

// Another page's write reaches this page's storage within milliseconds; far longer means
// it never will.
const CATCH_UP_MS = 1_000;

/**
 * One change to a user's work. Until it is stored it is applied again, in order with the
 * others, to the freshest stored data, so it decides from the data it is given (another
 * page may have changed it) and adds nothing twice. `sending` holds the ids of the
 * operations some page is sending right now.
 */
export type WorkChange = (data: WorkData, sending: ReadonlySet<string>) => WorkData;

interface Unsaved {
    change: WorkChange;
    // The outcome of a send: storing up to here keeps a reload from sending it again.
    sent: boolean;
}

export interface HeadOp {
    op: OutboxOp;
    /** Stores the outcome of the send; the operation counts as being sent until then. */
    finish(change: WorkChange): Promise<void>;
    /** The send failed; the operation stays first in the queue. */
    abandon(): void;
}

export interface WorkJournal {
    /** The user's stored work with the changes not yet stored laid over it. */
    view(uid: string): WorkData;
    /** Queues a change for storage; settles once a turn at the user's lock has tried to store it. */
    record(uid: string, change: WorkChange): Promise<void>;
    /** Ids of the operations this page is sending. */
    sendingHere(): ReadonlySet<string>;
    /** One replay at a time over all pages of the user. */
    replayTurn(uid: string, body: () => Promise<void>): Promise<void>;
    /** The first queued operation, claimed for sending, or null when there is none to send. */
    takeHead(uid: string): Promise<HeadOp | null>;
    /** Stores the waiting changes at once, without waiting for a lock: the page is going away. */
    saveBeforeLeaving(): void;
    /** Settles when every change recorded so far has had its turn at storage. */
    saved(): Promise<void>;
}

/**
 * Two pages over one storage would each rewrite the whole outbox from memory, losing the
 * other's operations and sending the same head twice. Instead every change is kept until
 * it is stored, and is applied under the user's lock to the data as stored right then.
 * Storage holds the queue with every change this page made (when it does not take that, at
 * least without what was sent), and the lists with every change, else with those up to a
 * send, else with none; records whose create was sent since are left out on reading. What
 * it refuses stays here, laid over the stored data, so the page keeps working and replaying
 * from memory: a change applied again to data that has it already, or where a later change
 * undid it, gives the same result.
 */
export function createWorkJournal(publish: (uid: string, data: WorkData) => void): WorkJournal {
    // By storage owner; each entry keeps the uid it was recorded for.
    const unsaved = new Map<string, { uid: string; changes: Unsaved[] }>();
    const turns = new Map<string, Promise<void>>();
    const sendingHere = new Set<string>();
    let warned = false;

    const queueName = (uid: string) => workKey(uid, 'outbox');
    const sendingName = (uid: string) => workKey(uid, 'sending.');

    function laidOver(uid: string, stored: WorkData, sending: ReadonlySet<string>): WorkData {
        const changes = unsaved.get(queueName(uid))?.changes ?? [];
        return changes.reduce((data, { change }) => change(data, sending), stored);
    }

    async function sendingNow(uid: string): Promise<Set<string>> {
        const prefix = sendingName(uid);
        const names = (await heldLockNames()).filter((name) => name.startsWith(prefix));
        return new Set(names.map((name) => name.slice(prefix.length)));
    }

    function refused(): void {
        if (warned) return;
        warned = true;
        console.warn('[workStore] storage refused a write; unsaved work stays in memory');
        showToast(STORAGE_REFUSED_TEXT);
    }

    /**
     * Re-reads storage, stores what it can of the waiting changes as write number
     * `revision`, publishes the result. Returns it and whether anything was written.
     */
    function store(
        uid: string,
        sending: ReadonlySet<string>,
        revision: number,
    ): { data: WorkData; wrote: boolean } {
        const key = queueName(uid);
        const stored = loadWorkData(uid);
        const changes = unsaved.get(key)?.changes ?? [];
        if (changes.length === 0) {
            const data = withoutOrphans(stored);
            publish(uid, data);
            return { data, wrote: false };
        }
        const states: WorkData[] = [];
        let state = stored;
        for (const { change } of changes) states.push((state = change(state, sending)));
        const data = withoutOrphans(state);
        states[states.length - 1] = data;
        // The queue goes whole with every write, so what was sent never stays in it for a
        // reload to send again; the lists go as far as storage takes them: every change,
        // else those up to a send, else none.
        let kept = changes.length;
        let outcome: ReturnType<typeof saveWorkData>;
        for (;;) {
            const lists = kept > 0 ? states[kept - 1]! : stored;
            outcome = saveWorkData(uid, stored, { ...lists, outbox: data.outbox }, revision);
            if (outcome !== 'refused' || kept === 0) break;
            do kept--;
            while (kept > 0 && !changes[kept - 1]!.sent);
        }
        if (outcome === 'refused') {
            // Not even the queue fits: the stored one without what was sent is smaller.
            const { outbox } = changes
                .filter((entry) => entry.sent)
                .reduce((d, { change }) => change(d, sending), stored);
            outcome = saveWorkData(uid, stored, { ...stored, outbox }, revision);
        }
        const rest = changes.slice(kept);
        if (rest.length === 0) {
            unsaved.delete(key);
            warned = false;
        } else {
            unsaved.set(key, { uid, changes: rest });
            refused();
        }
        publish(uid, data);
        return { data, wrote: outcome === 'saved' };
    }

    /** Holding the user's lock: waits for another page's last write, then stores. */
    async function storeLocked(uid: string): Promise<WorkData> {
        const key = queueName(uid);
        const latest = await latestRevision(key);
        const caughtUp = () => readRevision(uid) >= latest!;
        if (latest !== null && !(await storageCatchesUp(caughtUp, CATCH_UP_MS))) {
            // Nothing more is coming (storage was cleared, or a write went missing): take the
            // number over, so the next turns do not wait for it again.
            console.warn('[workStore] stored work is behind its last write; going on');
            writeRevision(uid, latest);
        }
        const revision = Math.max(latest ?? 0, readRevision(uid)) + 1;
        const { data, wrote } = store(uid, await sendingNow(uid), revision);
        if (wrote) await publishRevision(key, revision);
        return data;
    }

    function storeInTurn(uid: string): Promise<void> {
        const key = queueName(uid);
        const waiting = turns.get(key);
        if (waiting !== undefined) return waiting;
        const turn = withLock(key, async () => {
            // Changes recorded from here on need a turn of their own.
            turns.delete(key);
            await storeLocked(uid);
        }).catch((error: unknown) => {
            console.warn('[workStore] storing failed', String(error));
        });
        turns.set(key, turn);
        return turn;
    }

    function record(uid: string, change: WorkChange, sent = false): Promise<void> {
        const key = queueName(uid);
        const changes = unsaved.get(key)?.changes ?? [];
        unsaved.set(key, { uid, changes: [...changes, { change, sent }] });
        return storeInTurn(uid);
    }

    return {
        view: (uid) => withoutOrphans(laidOver(uid, loadWorkData(uid), sendingHere)),
        record: (uid, change) => record(uid, change),
        sendingHere: () => sendingHere,
        replayTurn: (uid, body) => withLock(workKey(uid, 'replay'), body),

        takeHead(uid) {
            return withLock(queueName(uid), async () => {
                const data = await storeLocked(uid);
                const op = data.outbox[0];
                if (op === undefined || op.uid !== uid) return null;
                // Claimed before the lock goes, so a page deleting the record sees it on its way.
                const release = await holdLock(sendingName(uid) + op.id);
                sendingHere.add(op.id);
                const done = () => {
                    sendingHere.delete(op.id);
                    release();
                };
                return {
                    op,
                    finish: async (change) => {
                        await record(uid, change, true);
                        done();
                    },
                    abandon: done,
                };
            });
        },

        saveBeforeLeaving() {
            for (const { uid } of [...unsaved.values()]) {
                store(uid, sendingHere, readRevision(uid) + 1);
            }
        },

        async saved() {
            while (turns.size > 0) await Promise.all(turns.values());
        },
    };
}
