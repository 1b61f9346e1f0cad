import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../test/fakeShell';
import { showFirstWindow } from './showFirstWindow';

describe('showFirstWindow in a window that is still hidden', () => {
    let shell: FakeShell;
    const raf = vi.fn(() => 1);

    beforeEach(() => {
        vi.stubGlobal('requestAnimationFrame', raf);
        vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
        vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
        shell = installFakeShell();
        shell.answer('window_ready_show', null);
    });

    afterEach(() => {
        shell.uninstall();
        vi.useRealTimers();
        vi.restoreAllMocks();
        vi.unstubAllGlobals();
    });

    it('asks to be shown without waiting for frames that never come', async () => {
        showFirstWindow();
        await vi.runAllTimersAsync();
        expect(raf).not.toHaveBeenCalled();
        expect(shell.commands()).toEqual(['window_ready_show']);
    });

    it('can still be cancelled before it asks', async () => {
        const cancel = showFirstWindow();
        cancel();
        await vi.advanceTimersByTimeAsync(10);
        expect(shell.commands()).toEqual([]);
    });
});

describe('showFirstWindow in a window mapped off the screen', () => {
    let shell: FakeShell;

    beforeEach(() => {
        // Visible to the document, but its frames do not come.
        vi.stubGlobal('requestAnimationFrame', vi.fn(() => 1));
        vi.stubGlobal('cancelAnimationFrame', vi.fn());
        vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('visible');
        vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
        shell = installFakeShell();
        shell.answer('window_ready_show', null);
    });

    afterEach(() => {
        shell.uninstall();
        vi.useRealTimers();
        vi.restoreAllMocks();
        vi.unstubAllGlobals();
    });

    it('asks to be shown once the missing frames have been waited for a moment', async () => {
        showFirstWindow();
        await vi.advanceTimersByTimeAsync(40);
        expect(shell.commands()).toEqual([]);
        await vi.runAllTimersAsync();
        expect(shell.commands()).toEqual(['window_ready_show']);
    });
});
