import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeWorkers } from '../../test/fakeWorker';
import { listMatches } from './regexMatch';
import type { RegexRequest } from './regexWorker';
import { RegexRunner } from './regexRunner';

// Workers that match as the real one does, after `delay` ms of fake time (never when Infinity).
const workers = (delay: number | ((request: RegexRequest) => number)) =>
    fakeWorkers<RegexRequest>(({ pattern, flags, text }) => ({ result: listMatches(pattern, flags, text) }), delay);

describe('RegexRunner', () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());

    const slowFor = (pattern: string) => (request: RegexRequest) => (request.pattern === pattern ? Infinity : 5);

    it('answers from the worker and reuses it', async () => {
        const { start, made } = workers(5);
        const runner = new RegexRunner(start);
        const first = runner.run('\\d+', 'g', 'a1b22');
        await vi.advanceTimersByTimeAsync(5);
        await expect(first).resolves.toEqual({ ok: true, matches: ['1', '22'] });
        const second = runner.run('b', 'g', 'abc');
        await vi.advanceTimersByTimeAsync(5);
        await expect(second).resolves.toEqual({ ok: true, matches: ['b'] });
        expect(made).toHaveLength(1);
    });

    it('stops a pattern that runs past 1 s and starts a fresh worker for the next', async () => {
        const { start, made } = workers(slowFor('(a+)+$'));
        const runner = new RegexRunner(start);
        const slow = runner.run('(a+)+$', 'g', 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaa!');
        await vi.advanceTimersByTimeAsync(999);
        let settled = false;
        void slow.then(() => (settled = true));
        await Promise.resolve();
        expect(settled).toBe(false);
        await vi.advanceTimersByTimeAsync(1);
        await expect(slow).resolves.toEqual({ ok: false, error: '正则执行超时，请简化表达式' });
        expect(made[0]!.terminated).toBe(true);

        const next = runner.run('a', 'g', 'aa');
        await vi.advanceTimersByTimeAsync(5);
        await expect(next).resolves.toEqual({ ok: true, matches: ['a', 'a'] });
        expect(made).toHaveLength(2);
    });

    it('lets a newer request take over from one still running', async () => {
        const { start, made } = workers(slowFor('slow'));
        const runner = new RegexRunner(start);
        const old = runner.run('slow', 'g', 'x');
        const fresh = runner.run('x', 'g', 'x');
        await expect(old).resolves.toBeNull();
        await vi.advanceTimersByTimeAsync(5);
        await expect(fresh).resolves.toEqual({ ok: true, matches: ['x'] });
        expect(made[0]!.terminated).toBe(true);
    });

    it('reports a worker that fails or cannot start', async () => {
        const broken = new RegexRunner(() => {
            throw new Error('no workers here');
        });
        await expect(broken.run('a', 'g', 'a')).resolves.toEqual({ ok: false, error: '正则写错了' });

        const { start, made } = workers(Infinity);
        const runner = new RegexRunner(start);
        const pending = runner.run('a', 'g', 'a');
        made[0]!.onerror?.({} as ErrorEvent);
        await expect(pending).resolves.toEqual({ ok: false, error: '正则写错了' });
    });

    it('ends its worker and any pending run when disposed', async () => {
        const { start, made } = workers(Infinity);
        const runner = new RegexRunner(start);
        const pending = runner.run('a', 'g', 'a');
        runner.dispose();
        await expect(pending).resolves.toBeNull();
        expect(made[0]!.terminated).toBe(true);
    });
});
