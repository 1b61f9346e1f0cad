// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeWorkers } from '../../test/fakeWorker';
import { DIFF_TEXT_LIMIT, DIFF_TIME_LIMIT_MS, DIFF_TIMEOUT, DIFF_TOO_LONG, DiffRunner } from './diffRunner';
import type { DiffRequest } from './diffWorker';
import { compareTexts, DIFF_BLOCK_LINES, diffBlocks } from './textDiff';

// Workers that compare as the real one does, after `delay` ms of fake time (never when Infinity).
const workers = (delay: number) =>
    fakeWorkers<DiffRequest>(
        ({ original, changed }) => ({ blocks: diffBlocks(compareTexts(original, changed), DIFF_BLOCK_LINES) }),
        delay,
    );

describe('DiffRunner', () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());

    it('compares in the worker, one element per run of lines of a kind', async () => {
        const runner = new DiffRunner(workers(5).start);
        const result = runner.compare('a\nb\nc\nd\n', 'a\nx\ny\nd\n');
        await vi.advanceTimersByTimeAsync(5);
        await expect(result).resolves.toEqual({
            ok: true,
            blocks: [
                [
                    { kind: 'same', text: '  a\n' },
                    { kind: 'removed', text: '- b\n- c\n' },
                    { kind: 'added', text: '+ x\n+ y\n' },
                    { kind: 'same', text: '  d\n' },
                ],
            ],
        });
    });

    it('cuts a long diff into blocks of lines, runs split at their edges', () => {
        const lines = compareTexts('a\nb\nc\nd\ne\n', 'a\nb\nx\ny\nz\n');
        expect(diffBlocks(lines, 3)).toEqual([
            [
                { kind: 'same', text: '  a\n  b\n' },
                { kind: 'removed', text: '- c\n' },
            ],
            [
                { kind: 'removed', text: '- d\n- e\n' },
                { kind: 'added', text: '+ x\n' },
            ],
            [{ kind: 'added', text: '+ y\n+ z\n' }],
        ]);
        expect(diffBlocks([], 3)).toEqual([]);
    });

    it('refuses a text over the limit without starting a worker', async () => {
        const { start, made } = workers(5);
        const runner = new DiffRunner(start);
        await expect(runner.compare('x'.repeat(DIFF_TEXT_LIMIT + 1), 'y')).resolves.toEqual({ ok: false, error: DIFF_TOO_LONG });
        await expect(runner.compare('y', 'x'.repeat(DIFF_TEXT_LIMIT + 1))).resolves.toEqual({ ok: false, error: DIFF_TOO_LONG });
        expect(DIFF_TOO_LONG).toBe('单段最长 200,000 字符，请分段对比');
        expect(made).toEqual([]);
    });

    it('ends a comparison that runs past the time limit and says the texts are too large', async () => {
        const { start, made } = workers(Infinity);
        const runner = new DiffRunner(start);
        const slow = runner.compare('a', 'b');
        await vi.advanceTimersByTimeAsync(DIFF_TIME_LIMIT_MS);
        await expect(slow).resolves.toEqual({ ok: false, error: DIFF_TIMEOUT });
        expect(made[0]!.terminated).toBe(true);
    });
});
