import { describe, expect, it, vi } from 'vitest';
import { signIn } from '../test/signIn';
import { withUsageLog } from '../test/usageLog';
import { recordUsage } from './usage';

describe('recordUsage', () => {
    const log = withUsageLog();
    const sent = () => log.shell.calls.map((c) => c.args);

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
        log.shell.reject('log_user_action', '网络错误');
        const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);

        expect(() => recordUsage('search', 'x')).not.toThrow();
        await vi.waitFor(() => expect(warn).toHaveBeenCalledWith('[logUserAction]', '网络错误'));
    });
});
