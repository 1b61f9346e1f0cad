import { describe, expect, it } from 'vitest';
import { mergeMemoFirstPage, mergeServerItems } from './merge';
import type { WorkRecord } from './types';

const rec = (id: string, updatedAt: string | undefined, content = id): WorkRecord => ({
    id,
    updatedAt,
    content,
});
const T1 = '2025-01-01T00:00:00.000Z';
const T2 = '2025-01-02T00:00:00.000Z';

describe('mergeServerItems', () => {
    it.each([
        ['the same updatedAt: the server wins', T1, T1, 'server'],
        ['a newer server copy wins', T1, T2, 'server'],
        ['an older server copy loses', T2, T1, 'local'],
        ['an unreadable server time loses against a readable local one', T1, 'garbage', 'local'],
        [
            'an unreadable server time wins against an unreadable local one',
            'x',
            undefined,
            'server',
        ],
        ['a readable server time wins against an unreadable local one', undefined, T1, 'server'],
    ])('%s', (_name, localAt, serverAt, winner) => {
        const merged = mergeServerItems(
            [rec('a', localAt, 'local')],
            [rec('a', serverAt, 'server')],
            new Set(),
            {},
        );
        expect(merged.map((r) => r.content)).toEqual([winner]);
    });

    it('keeps the local order, appends new server items in their order and skips protected ids', () => {
        const merged = mergeServerItems(
            [rec('b', T1), rec('a', T1), rec('q', T1, 'mine')],
            [
                rec('z', T1),
                rec('a', T2, 'a2'),
                rec('dead', T1),
                rec('q', T2, 'theirs'),
                rec('y', T1),
            ],
            new Set(['q']),
            { dead: T2 },
        );
        expect(merged.map((r) => [r.id, r.content])).toEqual([
            ['b', 'b'],
            ['a', 'a2'],
            ['q', 'mine'],
            ['z', 'z'],
            ['y', 'y'],
        ]);
    });

    it('does not mistake inherited object keys for tombstones', () => {
        expect(mergeServerItems([], [rec('constructor', T1)], new Set(), {})).toHaveLength(1);
    });
});

describe('mergeMemoFirstPage', () => {
    it('drops memos gone from the first page, keeps later pages and pending memos', () => {
        const local = [
            rec('tmp_new', T1),
            rec('gone', T1),
            rec('queued-gone', T1, 'edited'),
            rec('later-page', T1),
            rec('kept', T1),
            rec('deleted-here', T1),
        ];
        const merged = mergeMemoFirstPage(
            local,
            [rec('kept', T2, 'kept2'), rec('deleted-here', T2), rec('fresh', T2)],
            ['gone', 'queued-gone', 'kept', 'deleted-here'],
            new Set(['queued-gone']),
            { 'deleted-here': T2 },
        );
        expect(merged.map((r) => [r.id, r.content])).toEqual([
            ['tmp_new', 'tmp_new'],
            ['queued-gone', 'edited'],
            ['later-page', 'later-page'],
            ['kept', 'kept2'],
            ['fresh', 'fresh'],
        ]);
    });
});
