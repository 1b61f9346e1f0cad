import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../test/fakeShell';
import { signIn } from '../test/signIn';
import { logOpenWebsite } from './logOpenWebsite';

let shell: FakeShell;
let clock = Date.UTC(2026, 1, 1);

beforeEach(() => {
    vi.useFakeTimers();
    clock += 60_000;
    vi.setSystemTime(clock);
    shell = installFakeShell();
    shell.answer('log_user_action', null);
    signIn('u1');
});

afterEach(() => {
    shell.uninstall();
    signIn(null);
    vi.useRealTimers();
});

describe('logOpenWebsite', () => {
    it.each([
        ['the trimmed id', ' site-1 ', 'https://www.figma.com/', 'site-1'],
        [
            'the host without www. when there is no id',
            null,
            'https://WWW.Figma.com/files',
            'figma.com',
        ],
        ['the host of a blank id', '  ', 'http://docs.example.org:8080/a', 'docs.example.org'],
        ['a www inside the host stays', null, 'https://a.www.example.com', 'a.www.example.com'],
        ['nothing for an unparsable address', null, 'not a url', null],
        ['nothing for an address without a host', undefined, 'mailto:a@example.com', null],
    ])('logs %s', (_name, id, url, target) => {
        logOpenWebsite(id, url);
        const sent = shell.calls.filter((c) => c.cmd === 'log_user_action').map((c) => c.args);
        expect(sent).toEqual(
            target === null ? [] : [{ uid: 'u1', action: 'open_website', target, metadata: {} }],
        );
    });
});
