import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../test/fakeShell';
import { showFirstWindow } from './showFirstWindow';

// A document whose animation frames never come, hidden or visible to itself.
function withoutFrames(visibility: DocumentVisibilityState) {
    const frames = { raf: vi.fn(() => 1), shell: undefined as unknown as FakeShell };
    beforeEach(() => {
        vi.stubGlobal('requestAnimationFrame', frames.raf);
        vi.stubGlobal('cancelAnimationFrame', vi.fn());
        vi.spyOn(document, 'visibilityState', 'get').mockReturnValue(visibility);
        vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
        frames.shell = installFakeShell();
        frames.shell.answer('window_ready_show', null);
    });
    afterEach(() => {
        frames.shell.uninstall();
        vi.useRealTimers();
        vi.restoreAllMocks();
        vi.unstubAllGlobals();
    });
    return frames;
}

describe('showFirstWindow in a window that is still hidden', () => {
    const frames = withoutFrames('hidden');

    it('asks to be shown without waiting for frames that never come', async () => {
        showFirstWindow();
        await vi.runAllTimersAsync();
        expect(frames.raf).not.toHaveBeenCalled();
        expect(frames.shell.commands()).toEqual(['window_ready_show']);
    });

    it('can still be cancelled before it asks', async () => {
        const cancel = showFirstWindow();
        cancel();
        await vi.advanceTimersByTimeAsync(10);
        expect(frames.shell.commands()).toEqual([]);
    });
});

describe('showFirstWindow in a window staged unseen, whose frames do not come', () => {
    const frames = withoutFrames('visible');

    // A first frame can take seconds to come; showing before it would reveal an empty window.
    it('waits seconds for a frame, then asks to be shown before the native fallback would', async () => {
        showFirstWindow();
        await vi.advanceTimersByTimeAsync(3000);
        expect(frames.shell.commands()).toEqual([]);
        // Both frames together are waited for four seconds, not each of them.
        await vi.advanceTimersByTimeAsync(1010);
        expect(frames.shell.commands()).toEqual(['window_ready_show']);
    });
});

describe('showFirstWindow after the page file has asked to be shown', () => {
    const frames = withoutFrames('hidden');

    it('does not ask again, and shows its own window when that request was refused', async () => {
        const refused = Promise.reject(new Error('not found'));
        refused.catch(() => undefined);
        window.__zemloFirstShow = refused;
        const afterPaint = vi.fn();
        showFirstWindow(afterPaint);
        await vi.runAllTimersAsync();
        expect(frames.shell.commands()).toEqual(['plugin:window|show']);
        expect(afterPaint).toHaveBeenCalledOnce();
    });
});
