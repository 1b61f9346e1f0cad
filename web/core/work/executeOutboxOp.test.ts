import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { executeOutboxOp } from './executeOutboxOp';
import type { OutboxOp } from './types';

let shell: FakeShell;

beforeEach(() => {
    shell = installFakeShell();
    for (const cmd of [
        'update_memo',
        'delete_memo',
        'manage_goals',
        'manage_countdowns',
        'manage_reviews',
    ]) {
        shell.answer(cmd, { ok: true });
    }
    shell.answer('create_memo', { memo: { id: 'm9' }, deduped: false });
});

afterEach(() => shell.uninstall());

const op = (
    entity: OutboxOp['entity'],
    kind: OutboxOp['op'],
    recordId: string,
    payload: object,
) => ({
    id: 'tmp_op',
    uid: 'u1',
    entity,
    op: kind,
    recordId,
    payload: payload as Record<string, unknown>,
    createdAt: '2025-01-01T00:00:00.000Z',
});

describe('what a queued write sends', () => {
    it.each([
        [
            'memo create, kind as intent',
            op('memo', 'create', 'tmp_1', { content: 'c', dueDate: null, kind: 'todo' }),
            'create_memo',
            { uid: 'u1', content: 'c', intentType: 'todo', dueDate: null, goalId: null },
        ],
        [
            'memo create without kind is a note',
            op('memo', 'create', 'tmp_1', {}),
            'create_memo',
            { uid: 'u1', content: '', intentType: 'note', dueDate: null, goalId: null },
        ],
        [
            'memo update: a cleared due date and goal travel as empty text',
            op('memo', 'update', 'm1', { dueDate: null, goalId: null, isDone: 1, kind: 'todo' }),
            'update_memo',
            { id: 'm1', uid: 'u1', isDone: true, dueDate: '', goalId: '' },
        ],
        [
            'memo delete',
            op('memo', 'delete', 'm1', { kind: 'note' }),
            'delete_memo',
            { id: 'm1', uid: 'u1' },
        ],
        [
            'countdown create: notes left to the default',
            op('countdown', 'create', 'tmp_1', {
                title: 't',
                category: 'life',
                recurrence: 'yearly',
                rule: { month: 3, day: 8 },
            }),
            'manage_countdowns',
            {
                action: 'create',
                uid: 'u1',
                title: 't',
                targetDate: '',
                category: 'life',
                recurrence: 'yearly',
                rule: { month: 3, day: 8 },
                notes: '',
            },
        ],
        [
            'countdown update carries every changed field',
            op('countdown', 'update', 'c1', {
                title: 't2',
                category: 'work',
                recurrence: 'monthly',
                rule: { day: 5 },
                notes: null,
                unknown: 1,
            }),
            'manage_countdowns',
            {
                action: 'update',
                uid: 'u1',
                id: 'c1',
                title: 't2',
                category: 'work',
                recurrence: 'monthly',
                rule: { day: 5 },
                notes: '',
            },
        ],
        [
            'countdown delete',
            op('countdown', 'delete', 'c1', {}),
            'manage_countdowns',
            { action: 'delete', uid: 'u1', id: 'c1' },
        ],
        [
            'goal create with defaults',
            op('goal', 'create', 'tmp_1', { title: 'g', sortOrder: '3' }),
            'manage_goals',
            {
                action: 'create',
                uid: 'u1',
                title: 'g',
                periodType: 'month',
                deadline: null,
                keyResults: [],
                sortOrder: 3,
            },
        ],
        [
            'goal update',
            op('goal', 'update', 'g1', {
                title: 5,
                sortOrder: '2',
                deadline: null,
                status: 'done',
            }),
            'manage_goals',
            {
                action: 'update',
                uid: 'u1',
                id: 'g1',
                title: '5',
                deadline: null,
                status: 'done',
                sortOrder: 2,
            },
        ],
        [
            'goal delete',
            op('goal', 'delete', 'g1', {}),
            'manage_goals',
            { action: 'delete', uid: 'u1', id: 'g1' },
        ],
        [
            'review create',
            op('review', 'create', 'tmp_1', {
                periodType: 'week',
                periodStart: 'a',
                periodEnd: 'b',
            }),
            'manage_reviews',
            {
                action: 'create',
                uid: 'u1',
                periodType: 'week',
                periodStart: 'a',
                periodEnd: 'b',
                content: '',
                goalId: null,
                status: 'draft',
            },
        ],
        [
            'review update keeps nulls',
            op('review', 'update', 'r1', { goalId: null, aiContent: null, content: 'c' }),
            'manage_reviews',
            { action: 'update', uid: 'u1', id: 'r1', content: 'c', goalId: null, aiContent: null },
        ],
    ])('%s', async (_name, queued, cmd, args) => {
        shell.answer('manage_goals', { item: { id: 'g9' } });
        shell.answer('manage_countdowns', { item: { id: 'c9' } });
        shell.answer('manage_reviews', { item: { id: 'r9' } });
        await executeOutboxOp(queued);
        expect(shell.calls).toEqual([{ cmd, args }]);
    });

    it.each([
        [
            'a create gives the server id',
            op('goal', 'create', 'tmp_1', { title: 'g' }),
            { item: { id: 'g9' } },
            'g9',
        ],
        [
            'a delete of a temporary id succeeds without a call',
            op('memo', 'delete', 'tmp_1', {}),
            null,
            null,
        ],
        ['a review delete succeeds without a call', op('review', 'delete', 'r1', {}), null, null],
    ])('%s', async (_name, queued, reply, result) => {
        shell.answer('manage_goals', reply);
        await expect(executeOutboxOp(queued)).resolves.toBe(result);
        expect(shell.calls).toHaveLength(reply === null ? 0 : 1);
    });

    it('an update of a record not yet created waits', async () => {
        await expect(
            executeOutboxOp(op('memo', 'update', 'tmp_1', { content: 'x' })),
        ).rejects.toThrow('wait_create');
        expect(shell.calls).toEqual([]);
    });

    it.each([
        ['no item', {}],
        ['an item without id', { item: { title: 'g' } }],
        ['an empty id', { item: { id: '' } }],
        ['a null reply', null],
    ])('a create answered with %s fails', async (_name, reply) => {
        shell.answer('manage_goals', reply);
        await expect(
            executeOutboxOp(op('goal', 'create', 'tmp_1', { title: 'g' })),
        ).rejects.toThrow('create reply without id');
    });
});
