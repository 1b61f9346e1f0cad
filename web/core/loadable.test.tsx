import { act, render, screen } from '@testing-library/react';
import { useEffect } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Loaded, loadable, preloadWhenIdle, rehearse, useRehearsing, type Loadable } from './loadable';

describe('Loaded', () => {
    it('draws its children when the code arrives after the fallback was drawn', async () => {
        let finish: (value: string) => void = () => {};
        const code = loadable(() => new Promise<string>((resolve) => (finish = resolve)));
        render(
            <Loaded code={code} fallback="等待">
                面板
            </Loaded>,
        );
        expect(screen.getByText('等待')).toBeTruthy();
        await act(async () => finish('ready'));
        expect(screen.getByText('面板')).toBeTruthy();
    });

    it('draws its children when the code came between the drawing and the effect', () => {
        // Nothing is there while drawing; by the time the effect runs the code has come.
        let reads = 0;
        const code: Loadable<string> = {
            preload: () => new Promise<string>(() => {}),
            current: () => (reads++ === 0 ? null : 'ready'),
        };
        render(
            <Loaded code={code} fallback="等待">
                面板
            </Loaded>,
        );
        expect(screen.getByText('面板')).toBeTruthy();
    });

    it('tries a failed load again on the next preload', async () => {
        let attempts = 0;
        const code = loadable(() => (++attempts === 1 ? Promise.reject(new Error('断网')) : Promise.resolve('ready')));
        await expect(code.preload()).rejects.toThrow('断网');
        await expect(code.preload()).resolves.toBe('ready');
        expect(code.current()).toBe('ready');
    });
});

describe('rehearse', () => {
    it.each([
        ['hidden, without its effects', false, []],
        ['with its effects, when asked', true, ['effect', 'cleanup']],
    ])('draws once apart from the page, %s, and drops the drawing', async (_, effects, expected) => {
        const seen: string[] = [];
        function Panel() {
            seen.push(useRehearsing() ? 'rehearsing' : 'on screen');
            useEffect(() => {
                seen.push('effect');
                return () => void seen.push('cleanup');
            }, []);
            return <p>面板</p>;
        }
        let rehearsal: Promise<void> = Promise.resolve();
        act(() => {
            rehearsal = rehearse(<Panel />, { width: 450, height: 480 }, { effects });
        });
        await act(() => rehearsal);
        expect(seen.filter((entry) => entry !== 'rehearsing')).toEqual(expected);
        expect(seen).toContain('rehearsing');
        expect(document.body.textContent).not.toContain('面板');
    });
});

describe('preloadWhenIdle without idle callbacks', () => {
    afterEach(() => {
        vi.useRealTimers();
        vi.unstubAllGlobals();
    });

    const recorder = () => {
        const order: string[] = [];
        const load = (name: string) => () => {
            order.push(name);
            return name === 'fails' ? Promise.reject(new Error(name)) : Promise.resolve();
        };
        return { order, load };
    };

    it('runs the loads one per drawn frame, past a failed one, until stopped', async () => {
        vi.useFakeTimers();
        expect(window.requestIdleCallback).toBeUndefined();
        const { order, load } = recorder();
        const stop = preloadWhenIdle([load('a'), load('fails'), load('c')]);
        expect(order).toEqual([]);
        await vi.advanceTimersByTimeAsync(100);
        expect(order).toEqual(['a', 'fails', 'c']);

        const later = recorder();
        const stopLater = preloadWhenIdle([later.load('a'), later.load('b')]);
        await vi.advanceTimersByTimeAsync(20);
        stopLater();
        await vi.advanceTimersByTimeAsync(1000);
        expect(later.order).toEqual(['a']);
        stop();
    });

    it('still runs them where the page draws no frames', async () => {
        vi.useFakeTimers();
        vi.stubGlobal('requestAnimationFrame', () => 0);
        const { order, load } = recorder();
        preloadWhenIdle([load('a'), load('b')]);
        await vi.advanceTimersByTimeAsync(199);
        expect(order).toEqual([]);
        await vi.advanceTimersByTimeAsync(250);
        expect(order).toEqual(['a', 'b']);
    });
});
