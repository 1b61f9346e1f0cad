import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { plannerCloud } from '../../test/plannerCloud';
import { useToastStore } from '../stores/toastStore';
import { countDueTodos, todosDueToday } from './dueTodos';
import { localToday } from './dates';
import { isTempId } from './ids';
import { holdLock } from './locks';
import type { Memo, OutboxOp } from './types';
import { emptyWorkState, isPendingRecord, useWorkStore, workSaved } from './workStore';

const work = () => useWorkStore.getState();
const flush = () => work().flushOutbox();
const stored = (uid: string, suffix: string) =>
    JSON.parse(localStorage.getItem(`zemlo.work.${uid}.${suffix}`) ?? 'null');
const queue = () => work().outbox.map((op) => [op.entity, op.op, op.recordId]);

/** A second copy of the store, as after the page is loaded again. */
async function reloadPage(): Promise<typeof useWorkStore> {
    vi.resetModules();
    return (await import('./workStore')).useWorkStore;
}

/** Stored lists of u1, loaded as the page would find them. */
function seed(lists: Record<string, { id: string; [member: string]: unknown }[]>) {
    for (const [suffix, items] of Object.entries(lists)) {
        localStorage.setItem(`zemlo.work.u1.${suffix}`, JSON.stringify({ savedAt: 1, items }));
    }
    work().hydrate('u1');
}

let shell: FakeShell;
let cloud: ReturnType<typeof plannerCloud>;
// Creates held open by a test; a failed test must not leave the replay chain waiting on them.
const heldCreates: ((reply: unknown) => void)[] = [];

function holdCreates(): () => (reply: unknown) => void {
    shell.handle('create_memo', () => new Promise((resolve) => heldCreates.push(resolve)));
    return () => heldCreates.at(-1)!;
}

beforeEach(async () => {
    localStorage.clear();
    useWorkStore.setState(emptyWorkState());
    shell = installFakeShell();
    cloud = plannerCloud(shell);
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(async () => {
    // A replay still running would reach into the next test: without a shell it stops.
    for (const answer of heldCreates.splice(0)) answer({ memo: {} });
    shell.uninstall();
    await flush();
    vi.restoreAllMocks();
});

function goOffline() {
    cloud.offline = true;
}

describe('enqueueing while offline', () => {
    beforeEach(() => {
        work().hydrate('u1');
        goOffline();
    });

    it('creates locally with temporary ids, in the place of each kind, and queues the payloads', async () => {
        work().enqueueCreateMemo({ uid: 'u1', kind: 'todo', content: 'a', dueDate: '2025-01-02' });
        const second = work().enqueueCreateMemo({ uid: 'u1', kind: 'todo', content: 'b' });
        work().enqueueCreateCountdown({
            uid: 'u1',
            title: 'x',
            targetDate: '2025-05-01',
            category: 'life',
            recurrence: 'once',
            rule: {},
        });
        work().enqueueCreateCountdown({ uid: 'u1', title: 'y', targetDate: '2025-06-01' });
        work().enqueueCreateGoal({
            uid: 'u1',
            title: 'g1',
            periodType: 'month',
            deadline: null,
            keyResults: [],
            sortOrder: 0,
        });
        work().enqueueCreateGoal({ uid: 'u1', title: 'g2' });
        work().enqueueCreateReview({
            uid: 'u1',
            periodType: 'week',
            periodStart: 'a',
            periodEnd: 'b',
            content: 'r1',
        });
        work().enqueueCreateReview({
            uid: 'u1',
            periodType: 'week',
            periodStart: 'c',
            periodEnd: 'd',
        });
        await flush();

        expect(isTempId(second.id)).toBe(true);
        expect(second).toMatchObject({
            uid: 'u1',
            content: 'b',
            isTodo: true,
            isDone: false,
            intentType: 'todo',
            intentTags: [],
            aiProcessedAt: null,
            dueDate: null,
            goalId: null,
        });
        expect(second.createdAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
        expect(work().memosTodo.map((m) => m.content)).toEqual(['b', 'a']);
        expect(work().countdowns.map((c) => c.title)).toEqual(['x', 'y']);
        expect(work().countdowns[0]).toMatchObject({ notes: '' });
        expect(work().goals.map((g) => [g.title, g.status])).toEqual([
            ['g2', 'active'],
            ['g1', 'active'],
        ]);
        expect(work().reviews.map((r) => [r.content, r.status])).toEqual([
            ['', 'draft'],
            ['r1', 'draft'],
        ]);
        expect(work().outbox.map((op) => [op.entity, op.payload])).toEqual([
            [
                'memo',
                {
                    content: 'a',
                    intentType: 'todo',
                    dueDate: '2025-01-02',
                    goalId: null,
                    kind: 'todo',
                },
            ],
            [
                'memo',
                { content: 'b', intentType: 'todo', dueDate: null, goalId: null, kind: 'todo' },
            ],
            [
                'countdown',
                {
                    title: 'x',
                    targetDate: '2025-05-01',
                    category: 'life',
                    recurrence: 'once',
                    rule: {},
                },
            ],
            ['countdown', { title: 'y', targetDate: '2025-06-01' }],
            [
                'goal',
                { title: 'g1', periodType: 'month', deadline: null, keyResults: [], sortOrder: 0 },
            ],
            ['goal', { title: 'g2' }],
            [
                'review',
                {
                    periodType: 'week',
                    periodStart: 'a',
                    periodEnd: 'b',
                    content: 'r1',
                    goalId: null,
                },
            ],
            [
                'review',
                { periodType: 'week', periodStart: 'c', periodEnd: 'd', content: '', goalId: null },
            ],
        ]);
        // storage agrees with memory
        expect(stored('u1', 'outbox')).toEqual(JSON.parse(JSON.stringify(work().outbox)));
        expect(stored('u1', 'memos.todo').items).toEqual(work().memosTodo);
        expect(stored('u1', 'countdowns').items).toEqual(
            JSON.parse(JSON.stringify(work().countdowns)),
        );
    });

    it('a failing native side keeps the queue in order across any number of replays', async () => {
        work().enqueueCreateMemo({ uid: 'u1', kind: 'note', content: 'n' });
        const id = work().memosNote[0]!.id;
        work().enqueueUpdateMemo('u1', 'note', id, { content: 'n2' });
        work().enqueueDeleteCountdown('u1', 'c-old');
        const before = queue();
        for (let i = 0; i < 3; i++) await flush();

        expect(queue()).toEqual(before);
        expect(before.map(([entity, op]) => `${entity} ${op}`)).toEqual([
            'memo create',
            'memo update',
            'countdown delete',
        ]);
        expect(new Set(shell.commands())).toEqual(new Set(['create_memo']));
    });

    it('updates change the record and queue the changed fields (memos with their kind)', async () => {
        seed({ 'memos.todo': [{ id: 'm1', content: 'x', updatedAt: 'old' }] });
        work().enqueueUpdateMemo('u1', 'todo', 'm1', { dueDate: null, isDone: true, id: 'evil' });
        await flush();
        expect(work().memosTodo[0]).toMatchObject({
            id: 'm1',
            content: 'x',
            isDone: true,
            dueDate: null,
        });
        expect(work().memosTodo[0]!.updatedAt).not.toBe('old');
        expect(work().outbox[0]).toMatchObject({
            entity: 'memo',
            op: 'update',
            recordId: 'm1',
            payload: { dueDate: null, isDone: true, kind: 'todo' },
        });
    });

    it('deletes leave a tombstone; a permanent id queues the delete', async () => {
        seed({ 'memos.note': [{ id: 'm1' }, { id: 'm2' }], goals: [{ id: 'g1' }] });
        work().enqueueDeleteMemo('u1', 'note', 'm1');
        work().enqueueDeleteGoal('u1', 'g1');
        await flush();
        expect(work().memosNote.map((m) => m.id)).toEqual(['m2']);
        expect(Object.keys(work().tombstones.memo)).toEqual(['m1']);
        expect(stored('u1', 'memos.todo').tombstones).toEqual(work().tombstones.memo);
        expect(stored('u1', 'memos.note').tombstones).toEqual(work().tombstones.memo);
        expect(work().outbox.map((op) => [op.entity, op.op, op.recordId, op.payload])).toEqual([
            ['memo', 'delete', 'm1', { kind: 'note' }],
            ['goal', 'delete', 'g1', {}],
        ]);
    });
});

describe('replaying', () => {
    beforeEach(() => {
        work().hydrate('u1');
    });

    it('create then update offline: the create goes first and the update follows with the server id', async () => {
        goOffline();
        const memo = work().enqueueCreateMemo({ uid: 'u1', kind: 'todo', content: 'a' });
        work().enqueueUpdateMemo('u1', 'todo', memo.id, { content: 'b', dueDate: null });
        work().enqueueCreateCountdown({ uid: 'u1', title: 't', targetDate: 'd' });
        await flush();

        cloud.offline = false;
        shell.calls.length = 0;
        await flush();

        expect(shell.calls).toEqual([
            {
                cmd: 'create_memo',
                args: { uid: 'u1', content: 'a', intentType: 'todo', dueDate: null, goalId: null },
            },
            { cmd: 'update_memo', args: { id: 'm1', uid: 'u1', content: 'b', dueDate: '' } },
            {
                cmd: 'manage_countdowns',
                args: {
                    action: 'create',
                    uid: 'u1',
                    title: 't',
                    targetDate: 'd',
                    rule: {},
                    recurrence: 'once',
                    notes: '',
                },
            },
        ]);
        expect(work().outbox).toEqual([]);
        expect(work().memosTodo.map((m) => [m.id, m.content])).toEqual([['m1', 'b']]);
        expect(work().countdowns.map((c) => c.id)).toEqual(['c2']);
        expect(stored('u1', 'memos.todo').items.map((m: { id: string }) => m.id)).toEqual(['m1']);
        expect(stored('u1', 'countdowns').items.map((m: { id: string }) => m.id)).toEqual(['c2']);
        expect(stored('u1', 'outbox')).toEqual([]);
    });

    it('replaces a temporary id everywhere: every list, every queued operation, every cache', async () => {
        goOffline();
        const goal = work().enqueueCreateGoal({ uid: 'u1', title: 'g' });
        work().enqueueUpdateGoal('u1', goal.id, { title: 'g2' });
        work().enqueueCreateMemo({ uid: 'u1', kind: 'note', content: 'n' });
        await flush();
        work().replaceTempId(goal.id, 'g-server');
        await workSaved();

        expect(work().goals.map((g) => g.id)).toEqual(['g-server']);
        expect(queue()).toEqual([
            ['goal', 'create', 'g-server'],
            ['goal', 'update', 'g-server'],
            ['memo', 'create', work().memosNote[0]!.id],
        ]);
        expect(stored('u1', 'goals').items[0].id).toBe('g-server');
        expect(
            stored('u1', 'outbox')
                .map((op: { recordId: string }) => op.recordId)
                .slice(0, 2),
        ).toEqual(['g-server', 'g-server']);
        for (const suffix of ['memos.todo', 'memos.note', 'countdowns', 'reviews']) {
            expect(stored('u1', suffix)).not.toBeNull();
        }
    });

    it('create then delete before any replay leaves nothing queued and sends nothing', async () => {
        const memo = work().enqueueCreateMemo({ uid: 'u1', kind: 'todo', content: 'oops' });
        work().enqueueDeleteMemo('u1', 'todo', memo.id);
        const countdown = work().enqueueCreateCountdown({ uid: 'u1', title: 't', targetDate: 'd' });
        work().enqueueUpdateCountdown('u1', countdown.id, { title: 't2' });
        work().enqueueDeleteCountdown('u1', countdown.id);
        await flush();

        expect(shell.calls).toEqual([]);
        expect(work().outbox).toEqual([]);
        expect(work().memosTodo).toEqual([]);
        expect(work().tombstones.memo).toHaveProperty(memo.id);
    });

    it('a record deleted while its create is under way is deleted on the server too', async () => {
        const held = holdCreates();
        const memo = work().enqueueCreateMemo({ uid: 'u1', kind: 'todo', content: 'gone' });
        await vi.waitFor(() => expect(shell.commands()).toEqual(['create_memo']));

        work().enqueueDeleteMemo('u1', 'todo', memo.id);
        // The create stays queued and the tombstone says the record is gone, also in
        // storage: whoever finishes the create queues the delete.
        expect(queue()).toEqual([['memo', 'create', memo.id]]);
        await workSaved();
        expect(stored('u1', 'outbox')).toHaveLength(1);
        expect(stored('u1', 'memos.todo').tombstones).toHaveProperty(memo.id);

        held()({ memo: { id: 'm77' }, deduped: false });
        await flush();
        expect(shell.calls.at(-1)).toEqual({ cmd: 'delete_memo', args: { id: 'm77', uid: 'u1' } });
        expect(work().outbox).toEqual([]);

        cloud.lists['memos.todo'] = [
            { id: 'm77', content: 'gone', updatedAt: '2030-01-01T00:00:00Z' },
        ];
        await work().syncMemos('u1', 'todo');
        expect(work().memosTodo).toEqual([]);
    });

    it('a create answered without an id stays queued and keeps its temporary record', async () => {
        shell.answer('create_memo', { memo: {}, deduped: false });
        const memo = work().enqueueCreateMemo({ uid: 'u1', kind: 'note', content: 'x' });
        work().enqueueUpdateMemo('u1', 'note', memo.id, { content: 'y' });
        await flush();

        expect(work().memosNote.map((m) => m.id)).toEqual([memo.id]);
        expect(queue()).toEqual([
            ['memo', 'create', memo.id],
            ['memo', 'update', memo.id],
        ]);

        shell.answer('create_memo', { memo: { id: 'm5' }, deduped: false });
        await flush();
        expect(work().memosNote.map((m) => m.id)).toEqual(['m5']);
        expect(work().outbox).toEqual([]);
        expect(shell.calls.at(-1)).toEqual({
            cmd: 'update_memo',
            args: { id: 'm5', uid: 'u1', content: 'y' },
        });
    });

    it('a countdown edit sends every changed field', async () => {
        seed({ countdowns: [{ id: 'c1', title: 't', category: 'life' }] });
        work().enqueueUpdateCountdown('u1', 'c1', {
            category: 'work',
            recurrence: 'weekly',
            rule: { weekday: 1, endWeekday: 5 },
            title: 't2',
        });
        await flush();
        expect(shell.calls).toEqual([
            {
                cmd: 'manage_countdowns',
                args: {
                    action: 'update',
                    uid: 'u1',
                    id: 'c1',
                    title: 't2',
                    category: 'work',
                    recurrence: 'weekly',
                    rule: { weekday: 1, endWeekday: 5 },
                },
            },
        ]);
    });

    it('two flushes back to back run one after the other; the second finds the queue sent', async () => {
        goOffline();
        work().enqueueCreateMemo({ uid: 'u1', kind: 'todo', content: 'a' });
        await flush();
        cloud.offline = false;
        shell.calls.length = 0;

        await Promise.all([flush(), flush()]);
        expect(shell.commands()).toEqual(['create_memo']);
    });

    it('the browser coming back online starts a replay', async () => {
        goOffline();
        work().enqueueCreateMemo({ uid: 'u1', kind: 'todo', content: 'a' });
        await flush();
        cloud.offline = false;

        window.dispatchEvent(new Event('online'));
        await flush();
        expect(work().outbox).toEqual([]);
        expect(work().memosTodo[0]!.id).toBe('m1');
    });

    it('a view still holding a replaced temporary id writes to the server id', async () => {
        const memo = work().enqueueCreateMemo({ uid: 'u1', kind: 'todo', content: 'a' });
        await flush();
        work().enqueueUpdateMemo('u1', 'todo', memo.id, { isDone: true });
        await flush();
        expect(shell.calls.at(-1)).toEqual({
            cmd: 'update_memo',
            args: { id: 'm1', uid: 'u1', isDone: true },
        });
        expect(work().memosTodo[0]).toMatchObject({ id: 'm1', isDone: true });
    });

    it('an update of a deleted temporary record is dropped instead of blocking the queue', async () => {
        goOffline();
        const memo = work().enqueueCreateMemo({ uid: 'u1', kind: 'todo', content: 'a' });
        work().enqueueDeleteMemo('u1', 'todo', memo.id);
        work().enqueueUpdateMemo('u1', 'todo', memo.id, { content: 'late' });
        expect(work().outbox).toEqual([]);
    });
});

describe('users', () => {
    it('signing out and another user leave the first one in storage, sent only when back', async () => {
        work().hydrate('u1');
        goOffline();
        work().enqueueCreateMemo({ uid: 'u1', kind: 'todo', content: 'mine' });
        await flush();
        const u1Outbox = localStorage.getItem('zemlo.work.u1.outbox');

        work().unload();
        expect([work().uid, work().memosTodo, work().outbox]).toEqual([null, [], []]);
        cloud.offline = false;
        shell.calls.length = 0;
        window.dispatchEvent(new Event('online'));
        await flush();
        expect(shell.calls).toEqual([]);
        expect(localStorage.getItem('zemlo.work.u1.outbox')).toBe(u1Outbox);

        expect(work().hydrate('u2')).toEqual({
            hadGoals: false,
            hadMemos: false,
            hadCountdowns: false,
            hadReviews: false,
        });
        expect([work().uid, work().memosTodo, work().outbox]).toEqual(['u2', [], []]);
        expect(localStorage.getItem('zemlo.work.u1.outbox')).toBe(u1Outbox);
        await flush();
        expect(shell.calls).toEqual([]);

        expect(work().hydrate('u1').hadMemos).toBe(true);
        await flush();
        expect(shell.commands()).toEqual(['create_memo']);
        expect(work().memosTodo[0]!.id).toBe('m1');
    });

    it('an operation of another user ends the replay without being sent', async () => {
        const foreign = {
            id: 'tmp_op',
            uid: 'u1',
            entity: 'memo',
            op: 'delete',
            recordId: 'm1',
            payload: {},
            createdAt: '',
        };
        localStorage.setItem('zemlo.work.u2.outbox', JSON.stringify([foreign]));
        work().hydrate('u2');
        await flush();
        expect(shell.calls).toEqual([]);
        expect(work().outbox).toHaveLength(1);
    });

    it("a create answered after a user switch lands in the first user's stored data", async () => {
        const held = holdCreates();
        work().hydrate('u1');
        work().enqueueCreateMemo({ uid: 'u1', kind: 'todo', content: 'a' });
        await vi.waitFor(() => expect(shell.commands()).toEqual(['create_memo']));

        work().hydrate('u2');
        held()({ memo: { id: 'm42' }, deduped: false });
        await flush();

        expect([work().uid, work().memosTodo]).toEqual(['u2', []]);
        expect(stored('u1', 'memos.todo').items.map((m: { id: string }) => m.id)).toEqual(['m42']);
        expect(stored('u1', 'outbox')).toEqual([]);
    });
});

describe('synchronising', () => {
    beforeEach(() => {
        work().hydrate('u1');
    });

    it('a memo deleted here stays deleted and a memo with a queued update keeps its content', async () => {
        seed({
            'memos.todo': [
                { id: 'm1', content: 'one' },
                { id: 'm2', content: 'local' },
            ],
        });
        goOffline();
        work().enqueueDeleteMemo('u1', 'todo', 'm1');
        work().enqueueUpdateMemo('u1', 'todo', 'm2', { content: 'edited' });
        await flush();
        cloud.offline = false;
        shell.handle('update_memo', () => Promise.reject('still failing'));
        shell.handle('delete_memo', () => Promise.reject('still failing'));
        cloud.lists['memos.todo'] = [
            { id: 'm1', content: 'one', updatedAt: '2030-01-01T00:00:00Z' },
            { id: 'm2', content: 'server', updatedAt: '2030-01-01T00:00:00Z' },
            { id: 'm3', content: 'new', updatedAt: '2030-01-01T00:00:00Z' },
        ];
        cloud.hasMore = true;

        await work().syncMemos('u1', 'todo');

        expect(work().memosTodo.map((m) => [m.id, m.content])).toEqual([
            ['m2', 'edited'],
            ['m3', 'new'],
        ]);
        expect(work().memoFirstPageIds.todo).toEqual(['m1', 'm2', 'm3']);
        expect(work().memoHasMore.todo).toBe(true);
        expect(stored('u1', 'memos.todo')).toMatchObject({
            firstPageIds: ['m1', 'm2', 'm3'],
            hasMore: true,
        });
        expect(isPendingRecord(work(), 'm2')).toBe(true);
        expect(isPendingRecord(work(), 'm3')).toBe(false);
    });

    it('a note gone from the first page disappears; one from a later page stays', async () => {
        cloud.lists['memos.note'] = [{ id: 'n1' }, { id: 'n2' }];
        await work().syncMemos('u1', 'note');
        cloud.lists['memos.note'] = [{ id: 'n9' }];
        await work().appendMemos('u1', 'note', 20);
        expect(work().memoFirstPageIds.note).toEqual(['n1', 'n2']);

        cloud.lists['memos.note'] = [{ id: 'n2' }];
        await work().syncMemos('u1', 'note');
        expect(work().memosNote.map((m) => m.id)).toEqual(['n2', 'n9']);
        expect(shell.calls.find((c) => c.args.offset === 20)?.args).toEqual({
            uid: 'u1',
            offset: 20,
            kind: 'note',
        });
    });

    it('merges whole lists of goals, countdowns and reviews', async () => {
        seed({ goals: [{ id: 'g1', title: 'local', updatedAt: '2030-01-01T00:00:00Z' }] });
        cloud.lists.manage_goals = [
            { id: 'g2', title: 'new' },
            { id: 'g1', title: 'older', updatedAt: '2029-01-01T00:00:00Z' },
        ];
        cloud.lists.manage_countdowns = [{ id: 'c1' }];
        cloud.lists.manage_reviews = [{ id: 'r1' }, 'garbage', { noId: true }];
        await Promise.all([
            work().syncGoals('u1'),
            work().syncCountdowns('u1'),
            work().syncReviews('u1'),
        ]);

        expect(work().goals.map((g) => [g.id, g.title])).toEqual([
            ['g1', 'local'],
            ['g2', 'new'],
        ]);
        expect(work().countdowns).toEqual([{ id: 'c1' }]);
        expect(work().reviews).toEqual([{ id: 'r1' }]);
        expect(stored('u1', 'goals').items).toHaveLength(2);
    });

    it('loading again what the store already shows keeps the lists it holds; only a changed one is new', async () => {
        cloud.lists['memos.todo'] = [{ id: 'm1', content: 'one', updatedAt: '2030-01-01T00:00:00Z' }];
        cloud.lists.manage_countdowns = [{ id: 'c1' }];
        await Promise.all([work().syncMemos('u1', 'todo'), work().syncCountdowns('u1')]);
        await flush();
        const shown = work();

        work().hydrate('u1');
        await work().syncMemos('u1', 'todo');
        await flush();
        expect([work().memosTodo, work().countdowns, work().outbox]).toEqual([shown.memosTodo, shown.countdowns, shown.outbox]);
        expect(work().memosTodo).toBe(shown.memosTodo);
        expect(work().countdowns).toBe(shown.countdowns);

        // Another page changed the countdowns in storage.
        localStorage.setItem('zemlo.work.u1.countdowns', JSON.stringify({ savedAt: 2, items: [{ id: 'c2' }] }));
        work().hydrate('u1');
        expect(work().countdowns).toEqual([{ id: 'c2' }]);
        expect(work().memosTodo).toBe(shown.memosTodo);
    });

    it.each([
        ['a rejected read', () => Promise.reject('网络错误')],
        ['an answer without items', () => ({ items: null })],
    ])('%s rejects and leaves memory and storage unchanged', async (_name, answer) => {
        useWorkStore.setState({ countdowns: [{ id: 'c1' }] });
        shell.handle('manage_countdowns', answer);
        shell.handle('get_memos', answer);
        await expect(work().syncCountdowns('u1')).rejects.toBeDefined();
        await expect(work().syncMemos('u1', 'todo')).rejects.toBeDefined();
        expect(work().countdowns).toEqual([{ id: 'c1' }]);
        expect(localStorage.getItem('zemlo.work.u1.countdowns')).toBeNull();
        expect(localStorage.getItem('zemlo.work.u1.memos.todo')).toBeNull();
    });
});

describe('storage', () => {
    it('hydrate joins the memo tombstones (notes win) and reports what it found', () => {
        localStorage.setItem(
            'zemlo.work.u1.memos.todo',
            JSON.stringify({
                savedAt: 1,
                items: [{ id: 't1' }],
                tombstones: { x: 'todo', y: 'todo' },
            }),
        );
        localStorage.setItem(
            'zemlo.work.u1.memos.note',
            JSON.stringify({
                savedAt: 1,
                items: [],
                tombstones: { y: 'note' },
                firstPageIds: ['n1'],
                hasMore: true,
            }),
        );
        localStorage.setItem(
            'zemlo.work.u1.reviews',
            JSON.stringify({ savedAt: 1, items: [{ id: 'r1' }] }),
        );

        expect(work().hydrate(' u1 ')).toEqual({
            hadGoals: false,
            hadMemos: true,
            hadCountdowns: false,
            hadReviews: true,
        });
        expect(work()).toMatchObject({
            hydrated: true,
            tombstones: { memo: { x: 'todo', y: 'note' } },
            memoFirstPageIds: { todo: [], note: ['n1'] },
            memoHasMore: { todo: false, note: true },
        });
    });

    it.each([
        ['text that is not JSON', '{oops'],
        ['items that are not a list', '{"savedAt":5,"items":{"0":{"id":"a"}}}'],
        ['a JSON null', 'null'],
    ])('a cache holding %s reads as no cache', (_name, value) => {
        localStorage.setItem('zemlo.work.u1.goals', value);
        localStorage.setItem('zemlo.work.u1.outbox', value);
        work().hydrate('u1');
        expect([work().goals, work().outbox]).toEqual([[], []]);
    });

    it('odd members read as their defaults and unreadable entries are skipped', () => {
        localStorage.setItem(
            'zemlo.work.u1.memos.todo',
            JSON.stringify({
                savedAt: 'x',
                items: [{ id: 'a' }, null, { id: 3 }],
                tombstones: ['a'],
                firstPageIds: 'a',
                hasMore: 'yes',
            }),
        );
        localStorage.setItem(
            'zemlo.work.u1.outbox',
            JSON.stringify([
                { id: 'x' },
                7,
                {
                    id: 'o',
                    uid: 'u1',
                    entity: 'memo',
                    op: 'delete',
                    recordId: 'a',
                    payload: {},
                    createdAt: '',
                },
            ]),
        );
        work().hydrate('u1');
        expect(work().memosTodo).toEqual([{ id: 'a' }]);
        expect(work().tombstones.memo).toEqual({});
        expect(work().memoFirstPageIds.todo).toEqual([]);
        expect(work().memoHasMore.todo).toBe(false);
        expect(queue()).toEqual([['memo', 'delete', 'a']]);
    });

    it('throwing storage never stops an operation', async () => {
        vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
            throw new DOMException('denied', 'SecurityError');
        });
        vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
            throw new DOMException('full', 'QuotaExceededError');
        });
        expect(work().hydrate('u1').hadMemos).toBe(false);
        work().enqueueCreateMemo({ uid: 'u1', kind: 'todo', content: 'a' });
        await flush();
        expect(work().memosTodo.map((m) => m.id)).toEqual(['m1']);
        expect(work().outbox).toEqual([]);
    });

    it('replaceGoal and replaceReview replace in place or insert first', async () => {
        seed({ goals: [{ id: 'g1', title: 'a' }, { id: 'g2' }] });
        work().replaceGoal('u1', { id: 'g2', title: 'b' });
        work().replaceGoal('u1', { id: 'g3' });
        work().replaceReview('u1', { id: 'r1' });
        await workSaved();
        expect(work().goals).toEqual([
            { id: 'g3' },
            { id: 'g1', title: 'a' },
            { id: 'g2', title: 'b' },
        ]);
        expect(stored('u1', 'reviews').items).toEqual([{ id: 'r1' }]);
    });

    it('replaceTempId without a loaded user does nothing', () => {
        work().replaceTempId('tmp_x', 'y');
        expect(localStorage.length).toBe(0);
    });
});

describe('a full storage', () => {
    // Keys ending in one of these cannot grow: a full storage still takes smaller values.
    const full = new Set<string>();
    const toasts = () => useToastStore.getState().seq;
    const contents = (items: { content?: unknown }[]) => items.map((m) => m.content);
    const storedTodos = () => contents(stored('u1', 'memos.todo')?.items ?? []);
    const storedQueue = () =>
        (stored('u1', 'outbox') ?? []).map((op: OutboxOp) => `${op.op} ${op.recordId}`);

    beforeEach(() => {
        full.clear();
        const setItem = Storage.prototype.setItem;
        vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (
            this: Storage,
            key: string,
            value: string,
        ) {
            const grows = value.length > (this.getItem(key)?.length ?? 0);
            if (grows && [...full].some((suffix) => key.endsWith(suffix))) {
                throw new DOMException('full', 'QuotaExceededError');
            }
            setItem.call(this, key, value);
        });
        useToastStore.setState({ text: null, seq: 0 });
        work().hydrate('u1');
        goOffline();
    });

    const storedOps = () =>
        (stored('u1', 'outbox') ?? []).map((op: OutboxOp) => `${op.op} ${String(op.payload.content)}`);

    /**
     * Queues "a" while storage takes it, then "b" and an edit of "a" while the keys ending in
     * `suffixes` cannot grow; then replays. Returns the stored queue before the replay.
     */
    async function editWhileFull(suffixes: string[]): Promise<string[]> {
        const a = work().enqueueCreateMemo({ uid: 'u1', kind: 'todo', content: 'a' });
        await workSaved();
        for (const suffix of suffixes) full.add(suffix);
        const b = work().enqueueCreateMemo({ uid: 'u1', kind: 'todo', content: 'b' });
        await workSaved();
        work().enqueueUpdateMemo('u1', 'todo', a.id, { content: 'a2' });
        await workSaved();

        expect(contents(work().memosTodo)).toEqual(['b', 'a2']);
        expect(queue()).toEqual([
            ['memo', 'create', a.id],
            ['memo', 'create', b.id],
            ['memo', 'update', a.id],
        ]);
        // The lists are never stored ahead of the queue: no record without its create.
        expect(storedTodos()).toEqual(['a']);
        const queuedWhileFull = storedOps();
        expect(useToastStore.getState().text).toBe('本地存储已满，未同步的内容可能丢失');
        expect(toasts()).toBe(1);

        cloud.offline = false;
        shell.calls.length = 0;
        await flush();
        expect(shell.calls.map((c) => [c.cmd, c.args.id, c.args.content])).toEqual([
            ['create_memo', undefined, 'a'],
            ['create_memo', undefined, 'b'],
            ['update_memo', 'm1', 'a2'],
        ]);
        expect(work().outbox).toEqual([]);
        expect(storedQueue()).toEqual([]);
        expect(toasts()).toBe(1);
        return queuedWhileFull;
    }

    /** A page loaded again, storage still as full: it sends nothing and shows each todo once. */
    async function reloadedWhileFull() {
        cloud.lists['memos.todo'] = [
            { id: 'm2', content: 'b', updatedAt: '2030-01-01T00:00:00.000Z' },
            { id: 'm1', content: 'a2', updatedAt: '2030-01-01T00:00:00.000Z' },
        ];
        const reloaded = await reloadPage();
        try {
            reloaded.getState().hydrate('u1');
            expect(reloaded.getState().outbox).toEqual([]);
            expect(reloaded.getState().memosTodo.filter((m) => isTempId(m.id))).toEqual([]);
            shell.calls.length = 0;
            await reloaded.getState().flushOutbox();
            await reloaded.getState().syncMemos('u1', 'todo');
            expect(shell.calls.map((c) => c.cmd)).toEqual(['get_memos']);
            expect(reloaded.getState().memosTodo.map((m) => [m.id, m.content])).toEqual(
                expect.arrayContaining([
                    ['m2', 'b'],
                    ['m1', 'a2'],
                ]),
            );
            expect(reloaded.getState().memosTodo).toHaveLength(2);
        } finally {
            reloaded.setState(emptyWorkState());
        }
    }

    async function storageFreed() {
        full.clear();
        work().enqueueUpdateMemo('u1', 'todo', 'm2', { isDone: true });
        await flush();
        expect(stored('u1', 'memos.todo').items.map((m: Memo) => [m.id, m.content])).toEqual([
            ['m2', 'b'],
            ['m1', 'a2'],
        ]);
        expect(stored('u1', 'outbox')).toEqual([]);
    }

    it.each([
        // The queue is written on its own when the lists do not fit.
        ['the lists', ['.memos.todo'], ['create a', 'create b', 'update a2']],
        ['the queue', ['.outbox'], ['create a']],
        // Filled to the brim: what was sent still leaves the stored queue, which shrinks.
        ['both', ['.memos.todo', '.outbox'], ['create a']],
    ])('%s full: each operation is sent once, here and after a reload', async (_name, suffixes, queued) => {
        expect(await editWhileFull(suffixes)).toEqual(queued);
        await reloadedWhileFull();
        await storageFreed();
    });

    it('storage refusing even a shrinking queue: the page still never sends anything twice', async () => {
        vi.mocked(Storage.prototype.setItem).mockImplementation(() => {
            throw new DOMException('full', 'QuotaExceededError');
        });
        work().enqueueCreateMemo({ uid: 'u1', kind: 'todo', content: 'a' });
        const b = work().enqueueCreateMemo({ uid: 'u1', kind: 'todo', content: 'b' });
        work().enqueueUpdateMemo('u1', 'todo', b.id, { isDone: true });
        await flush();
        cloud.offline = false;
        shell.calls.length = 0;
        await flush();
        window.dispatchEvent(new Event('online'));
        await flush();
        expect(shell.calls.map((c) => [c.cmd, c.args.id ?? c.args.content])).toEqual([
            ['create_memo', 'a'],
            ['create_memo', 'b'],
            ['update_memo', 'm2'],
        ]);
        expect(work().memosTodo.map((m) => [m.id, m.content])).toEqual([
            ['m2', 'b'],
            ['m1', 'a'],
        ]);
        expect(localStorage.length).toBe(0);
        expect(toasts()).toBe(1);
    });

    it('a reload after a refused outbox write finds the queue as stored and no orphaned record', async () => {
        const first = await reloadPage();
        const reloaded = await reloadPage();
        try {
            first.getState().hydrate('u1');
            first.getState().enqueueCreateMemo({ uid: 'u1', kind: 'todo', content: 'kept' });
            await first.getState().flushOutbox();
            full.add('.outbox');
            first.getState().enqueueCreateMemo({ uid: 'u1', kind: 'todo', content: 'lost' });
            await first.getState().flushOutbox();
            expect(contents(first.getState().memosTodo)).toEqual(['lost', 'kept']);

            reloaded.getState().hydrate('u1');
            expect(contents(reloaded.getState().memosTodo)).toEqual(['kept']);
            expect(reloaded.getState().outbox.map((op) => op.payload.content)).toEqual(['kept']);

            full.clear();
            cloud.offline = false;
            shell.calls.length = 0;
            await reloaded.getState().flushOutbox();
            expect(shell.calls.map((c) => [c.cmd, c.args.content])).toEqual([
                ['create_memo', 'kept'],
            ]);
            expect(reloaded.getState().memosTodo.map((m) => m.id)).toEqual(['m1']);
        } finally {
            first.setState(emptyWorkState());
            reloaded.setState(emptyWorkState());
        }
    });
});

describe('another page over the same storage', () => {
    const otherCreate = (content: string): [OutboxOp, Memo] => {
        const id = `tmp_other_${content}`;
        return [
            {
                id: `tmp_op_${content}`,
                uid: 'u1',
                entity: 'memo',
                op: 'create',
                recordId: id,
                payload: { content, intentType: 'todo', dueDate: null, goalId: null, kind: 'todo' },
                createdAt: '2025-01-01T00:00:00.000Z',
            },
            { id, uid: 'u1', content, updatedAt: '2025-01-01T00:00:00.000Z' },
        ];
    };
    /** Stores what another page queued, as that page would. */
    function otherPageAdds(content: string) {
        const [op, memo] = otherCreate(content);
        const todos = stored('u1', 'memos.todo') ?? { savedAt: 1, items: [] };
        localStorage.setItem('zemlo.work.u1.outbox', JSON.stringify([...(stored('u1', 'outbox') ?? []), op]));
        localStorage.setItem(
            'zemlo.work.u1.memos.todo',
            JSON.stringify({ ...todos, items: [memo, ...todos.items] }),
        );
    }

    beforeEach(() => {
        work().hydrate('u1');
        goOffline();
    });

    it('its storage events show its work here, and writes here keep its operations', async () => {
        const mine = work().enqueueCreateMemo({ uid: 'u1', kind: 'todo', content: 'mine' });
        await workSaved();

        otherPageAdds('seen');
        window.dispatchEvent(new StorageEvent('storage', { key: 'zemlo.work.u1.outbox' }));
        expect(work().memosTodo.map((m) => m.content)).toEqual(['seen', 'mine']);
        window.dispatchEvent(new StorageEvent('storage', { key: 'zemlo.work.u2.outbox' }));
        expect(work().outbox).toHaveLength(2);

        // Written before its event reaches this page: the queue is read again before writing.
        otherPageAdds('unseen');
        work().enqueueUpdateMemo('u1', 'todo', mine.id, { content: 'mine2' });
        await workSaved();
        expect(stored('u1', 'outbox').map((op: OutboxOp) => op.payload.content)).toEqual([
            'mine',
            'seen',
            'unseen',
            'mine2',
        ]);
        expect(work().memosTodo.map((m) => m.content)).toEqual(['unseen', 'seen', 'mine2']);

        cloud.offline = false;
        shell.calls.length = 0;
        await Promise.all([flush(), flush()]);
        expect(shell.calls.map((c) => [c.cmd, c.args.content])).toEqual([
            ['create_memo', 'mine'],
            ['create_memo', 'seen'],
            ['create_memo', 'unseen'],
            ['update_memo', 'mine2'],
        ]);
        expect(stored('u1', 'outbox')).toEqual([]);
    });

    it('a record it is creating right now, deleted here, is deleted on the server once created', async () => {
        otherPageAdds('theirs');
        work().hydrate('u1');
        const [op] = otherCreate('theirs');
        // The other page holds the claim on its create while it sends it.
        const release = await holdLock(`zemlo.work.u1.sending.${op.id}`);
        work().enqueueDeleteMemo('u1', 'todo', op.recordId);
        await workSaved();
        expect(stored('u1', 'outbox').map((queued: OutboxOp) => queued.id)).toEqual([op.id]);
        release();

        // Had the create not been on its way, the delete would simply cancel it.
        const own = work().enqueueCreateMemo({ uid: 'u1', kind: 'todo', content: 'own' });
        work().enqueueDeleteMemo('u1', 'todo', own.id);
        await workSaved();
        expect(stored('u1', 'outbox').map((queued: OutboxOp) => queued.id)).toEqual([op.id]);

        cloud.offline = false;
        shell.calls.length = 0;
        await flush();
        expect(shell.calls.map((c) => [c.cmd, c.args.id ?? c.args.content])).toEqual([
            ['create_memo', 'theirs'],
            ['delete_memo', 'm1'],
        ]);
        expect(work().outbox).toEqual([]);
    });
});

describe('due todos', () => {
    const todos = [
        { id: '1', dueDate: '2025-03-09' },
        { id: '2', dueDate: '2025-03-10' },
        { id: '3', dueDate: '2025-03-10', isDone: true },
        { id: '4', dueDate: '2025-03-11' },
        { id: '5', dueDate: null },
        { id: '6', dueDate: '' },
    ];

    it('counts open todos due today or before, and lists those due today', () => {
        expect(countDueTodos({ memosTodo: todos }, '2025-03-10')).toBe(2);
        expect(todosDueToday({ memosTodo: todos }, '2025-03-10').map((t) => t.id)).toEqual(['2']);
    });

    it('today is the local calendar date, zero-padded', () => {
        expect(localToday(new Date(2025, 0, 5, 23, 59))).toBe('2025-01-05');
        expect(localToday(new Date(2025, 10, 30, 0, 0))).toBe('2025-11-30');
    });
});
