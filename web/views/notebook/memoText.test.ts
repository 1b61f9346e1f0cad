import { describe, expect, it } from 'vitest';
import type { Memo } from '../../core/work/types';
import { noteTitle, relativeCreatedTime, sortMemos } from './memoText';

describe('relativeCreatedTime', () => {
    const now = new Date('2026-05-10T12:00:00.000Z');
    const before = (ms: number) => new Date(now.getTime() - ms).toISOString();
    const MIN = 60_000;

    it.each([
        ['not a time', 'soon', ''],
        ['no text', undefined, ''],
        ['in the future', before(-5 * MIN), '刚刚'],
        ['30 s ago', before(30_000), '刚刚'],
        ['1 min', before(MIN), '1分钟前'],
        ['59 min', before(59 * MIN + 59_000), '59分钟前'],
        ['60 min', before(60 * MIN), '1小时前'],
        ['23 h 59 min', before((24 * 60 - 1) * MIN), '23小时前'],
        ['24 h', before(24 * 60 * MIN), '昨天'],
        ['47 h', before(47 * 60 * MIN), '昨天'],
        ['48 h', before(48 * 60 * MIN), '2天前'],
        ['6 days', before(6 * 24 * 60 * MIN), '6天前'],
    ])('%s', (_case, createdAt, expected) => {
        expect(relativeCreatedTime(createdAt, now)).toBe(expected);
    });

    it('gives the date itself from a week on', () => {
        const text = relativeCreatedTime('2026-04-01T09:00:00.000Z', now);
        expect(text).not.toMatch(/前|昨天|刚刚/);
        expect(text).toMatch(/2026|26/);
    });
});

describe('noteTitle', () => {
    it.each([
        ['周会记录\r\n- 进度', '周会记录'],
        ['  读书笔记  \n第二行', '读书笔记'],
        ['\n第二行', '未命名'],
        ['   ', '未命名'],
        ['', '未命名'],
    ])('%j → %s', (text, title) => {
        expect(noteTitle(text)).toBe(title);
    });
});

describe('sortMemos', () => {
    const memo = (id: string, createdAt: string, isDone = false): Memo => ({ id, createdAt, isDone });

    it('puts open memos first, newest first within each, an unreadable time last', () => {
        const sorted = sortMemos([
            memo('old-open', '2026-05-01T00:00:00Z'),
            memo('no-time', 'someday'),
            memo('new-done', '2026-05-09T00:00:00Z', true),
            memo('new-open', '2026-05-09T00:00:00Z'),
            memo('old-done', '2026-05-01T00:00:00Z', true),
        ]);
        expect(sorted.map((m) => m.id)).toEqual(['new-open', 'old-open', 'no-time', 'new-done', 'old-done']);
    });
});
