import { describe, expect, it, vi } from 'vitest';
import { signIn } from '../../test/signIn';
import { withUsageLog } from '../../test/usageLog';
import { logSearch } from './logSearch';

const log = withUsageLog();
const logged = () => log.sent().map((args) => args.target);

describe('logSearch', () => {
    it.each([
        ['设计工具', '设计工具'],
        ['  figma  ', 'figma'],
        ['a'.repeat(40), 'a'.repeat(40)],
        ['😀'.repeat(40), '😀'.repeat(40)],
        ['', null],
        ['   ', null],
        ['a'.repeat(41), null],
        ['怎么用？', null],
        ['真的吗?', null],
        ['好。', null],
        ['棒！', null],
        ['wow!', null],
        ['l1-dev', null],
        ['L2-design', null],
        ['l3-anything', null],
        ['l4-fine', 'l4-fine'],
        ['找 lin@example.com 的站', null],
        ['a.b@mail.example.cn', null],
        ['name@host', 'name@host'],
        ['138-0013-8000', null],
        ['电话 138 0013 8000', null],
        ['12800138000', '12800138000'],
        ['1380013800', '1380013800'],
    ])('%j logs %j', (text, target) => {
        logSearch(text);
        expect(logged()).toEqual(target === null ? [] : [target]);
        if (target !== null) {
            expect(log.sent()[0]).toEqual({
                uid: 'u1',
                action: 'search',
                target,
                metadata: {},
            });
        }
    });

    it('sends a repeat within 2 s once, and again after', () => {
        logSearch('figma');
        vi.advanceTimersByTime(1_999);
        logSearch(' figma ');
        expect(logged()).toEqual(['figma']);
        vi.advanceTimersByTime(1);
        logSearch('figma');
        expect(logged()).toEqual(['figma', 'figma']);
    });

    it('logs nothing while signed out', () => {
        signIn(null);
        logSearch('设计工具');
        expect(log.shell.calls).toEqual([]);
    });
});
