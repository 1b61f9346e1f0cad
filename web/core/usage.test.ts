import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../test/fakeShell';
import { signIn } from '../test/signIn';
import { recordUsage } from './usage';

// The send table lives for the page's life, so every test starts at a time of its own.
let clock = Date.UTC(2030, 0, 1);

describe('recordUsage', () => {
    let shell: FakeShell;

    beforeEach(() => {
        clock += 3_600_000;
        vi.useFakeTimers({ now: clock });
        shell = installFakeShell();
        shell.answer('log_user_action', null);
        signIn('u1');
    });

    afterEach(() => {
        shell.uninstall();
        signIn(null);
        vi.useRealTimers();
        vi.restoreAllMocks();
    });

    const sent = () => shell.calls.map((c) => c.args);

    it('sends the same action and target once within 2 s, and again from 2 s on', () => {
        recordUsage('panel_view', 'news');
        vi.advanceTimersByTime(1_999);
        recordUsage('panel_view', 'news');
        vi.advanceTimersByTime(1);
        recordUsage('panel_view', 'news', { from: 'bar' });

        expect(sent()).toEqual([
            { uid: 'u1', action: 'panel_view', target: 'news', metadata: {} },
            { uid: 'u1', action: 'panel_view', target: 'news', metadata: { from: 'bar' } },
        ]);
    });

    it('keys by action and target: another target or action is sent at once', () => {
        recordUsage('panel_view', 'news');
        recordUsage('panel_view', 'chat');
        recordUsage('open_memo', 'news');
        recordUsage('tool_use');
        recordUsage('tool_use', null);
        recordUsage('tool_use', '');

        expect(sent()).toEqual([
            { uid: 'u1', action: 'panel_view', target: 'news', metadata: {} },
            { uid: 'u1', action: 'panel_view', target: 'chat', metadata: {} },
            { uid: 'u1', action: 'open_memo', target: 'news', metadata: {} },
            { uid: 'u1', action: 'tool_use', target: null, metadata: {} },
        ]);
    });

    it('sends nothing signed out and does not count it as a send', () => {
        signIn(null);
        recordUsage('search', 'figma');
        expect(sent()).toEqual([]);

        signIn('u1');
        recordUsage('search', 'figma');
        expect(sent()).toEqual([{ uid: 'u1', action: 'search', target: 'figma', metadata: {} }]);
    });

    it('only logs a failed send', async () => {
        shell.reject('log_user_action', '网络错误');
        const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);

        expect(() => recordUsage('search', 'x')).not.toThrow();
        await vi.waitFor(() => expect(warn).toHaveBeenCalledWith('[logUserAction]', '网络错误'));
    });
});
