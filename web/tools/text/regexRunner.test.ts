import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { listMatches } from './regexMatch';
import type { RegexRequest } from './regexWorker';
import { RegexRunner, type WorkerLike } from './regexRunner';

// A worker that answers after `delay` ms of fake time, or never when the delay is Infinity.
class FakeWorker implements WorkerLike {
    static made: FakeWorker[] = [];
    onmessage: ((event: MessageEvent) => void) | null = null;
    onerror: ((event: ErrorEvent) => void) | null = null;
    terminated = false;
    constructor(private readonly delay: (request: RegexRequest) => number) {
        FakeWorker.made.push(this);
    }
    postMessage(request: RegexRequest) {
        const delay = this.delay(request);
        if (!Number.isFinite(delay)) return;
        setTimeout(() => {
            if (this.terminated) return;
            const result = listMatches(request.pattern, request.flags, request.text);
            this.onmessage?.({ data: { id: request.id, result } } as MessageEvent);
        }, delay);
    }
    terminate() {
        this.terminated = true;
    }
}

describe('RegexRunner', () => {
    beforeEach(() => {
        vi.useFakeTimers();
        FakeWorker.made = [];
    });
    afterEach(() => vi.useRealTimers());

    const slowFor = (pattern: string) => (request: RegexRequest) => (request.pattern === pattern ? Infinity : 5);

    it('answers from the worker and reuses it', async () => {
        const runner = new RegexRunner(() => new FakeWorker(() => 5));
        const first = runner.run('\\d+', 'g', 'a1b22');
        await vi.advanceTimersByTimeAsync(5);
        await expect(first).resolves.toEqual({ ok: true, matches: ['1', '22'] });
        const second = runner.run('b', 'g', 'abc');
        await vi.advanceTimersByTimeAsync(5);
        await expect(second).resolves.toEqual({ ok: true, matches: ['b'] });
        expect(FakeWorker.made).toHaveLength(1);
    });

    it('stops a pattern that runs past 1 s and starts a fresh worker for the next', async () => {
        const runner = new RegexRunner(() => new FakeWorker(slowFor('(a+)+$')));
        const slow = runner.run('(a+)+$', 'g', 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaa!');
        await vi.advanceTimersByTimeAsync(999);
        let settled = false;
        void slow.then(() => (settled = true));
        await Promise.resolve();
        expect(settled).toBe(false);
        await vi.advanceTimersByTimeAsync(1);
        await expect(slow).resolves.toEqual({ ok: false, error: '正则执行超时，请简化表达式' });
        expect(FakeWorker.made[0]!.terminated).toBe(true);

        const next = runner.run('a', 'g', 'aa');
        await vi.advanceTimersByTimeAsync(5);
        await expect(next).resolves.toEqual({ ok: true, matches: ['a', 'a'] });
        expect(FakeWorker.made).toHaveLength(2);
    });

    it('lets a newer request take over from one still running', async () => {
        const runner = new RegexRunner(() => new FakeWorker(slowFor('slow')));
        const old = runner.run('slow', 'g', 'x');
        const fresh = runner.run('x', 'g', 'x');
        await expect(old).resolves.toBeNull();
        await vi.advanceTimersByTimeAsync(5);
        await expect(fresh).resolves.toEqual({ ok: true, matches: ['x'] });
        expect(FakeWorker.made[0]!.terminated).toBe(true);
    });

    it('reports a worker that fails or cannot start', async () => {
        const broken = new RegexRunner(() => {
            throw new Error('no workers here');
        });
        await expect(broken.run('a', 'g', 'a')).resolves.toEqual({ ok: false, error: '正则写错了' });

        const runner = new RegexRunner(() => new FakeWorker(() => Infinity));
        const pending = runner.run('a', 'g', 'a');
        FakeWorker.made[0]!.onerror?.({} as ErrorEvent);
        await expect(pending).resolves.toEqual({ ok: false, error: '正则写错了' });
    });

    it('ends its worker and any pending run when disposed', async () => {
        const runner = new RegexRunner(() => new FakeWorker(() => Infinity));
        const pending = runner.run('a', 'g', 'a');
        runner.dispose();
        await expect(pending).resolves.toBeNull();
        expect(FakeWorker.made[0]!.terminated).toBe(true);
    });
});
