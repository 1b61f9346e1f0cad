import { afterEach, beforeEach, vi } from 'vitest';
import { installFakeShell, type FakeShell } from './fakeShell';
import { signIn } from './signIn';

/**
 * For tests of the usage log: user "u1" signed in, a fake shell that takes `log_user_action`,
 * and fake timers. The send table lives for the page's life, so every test starts at a time
 * of its own, an hour after the one before.
 */
export function withUsageLog() {
    let shell: FakeShell;
    let clock = Date.UTC(2030, 0, 1);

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

    return {
        get shell() {
            return shell;
        },
        /** The arguments of every `log_user_action` sent so far. */
        sent: () => shell.calls.filter((c) => c.cmd === 'log_user_action').map((c) => c.args),
    };
}
