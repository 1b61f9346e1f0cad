import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeShell, type FakeShell } from '../test/fakeShell';
import { invokeCommand, isDesktopShell } from './invoke';

describe('invokeCommand inside the shell', () => {
    let shell: FakeShell;
    beforeEach(() => {
        shell = installFakeShell();
    });
    afterEach(() => {
        shell.uninstall();
    });

    it('hands command and arguments to the bridge and resolves with the answer', async () => {
        shell.handle('get_news', (args) => ({ items: [args.limit] }));

        await expect(invokeCommand('get_news', { limit: 80 })).resolves.toEqual({ items: [80] });
        await expect(invokeCommand('settings_ping')).rejects.toBe(
            'Command settings_ping not found',
        );
        expect(shell.calls).toEqual([
            { cmd: 'get_news', args: { limit: 80 } },
            { cmd: 'settings_ping', args: {} },
        ]);
        expect(isDesktopShell()).toBe(true);
    });

    it.each([
        ['a plain string', '[NEED_LOGIN] 请先登录', '[NEED_LOGIN] 请先登录'],
        ['an Error', new Error('网络错误'), '网络错误'],
        ['an object with a message', { message: 'bad gateway', code: 502 }, 'bad gateway'],
        ['an object without a message', { code: 7 }, '{"code":7}'],
        ['null', null, 'null'],
    ])('turns a rejection with %s into plain text', async (_kind, reason, text) => {
        shell.reject('window_float', reason);

        const failure = await invokeCommand('window_float').catch((e: unknown) => e);

        expect(failure).toBe(text);
    });

    it('turns a bridge that throws instead of rejecting into a plain-text rejection', async () => {
        window.__zemloIpc!.invoke = () => {
            throw new TypeError('bridge gone');
        };

        await expect(invokeCommand('window_float')).rejects.toBe('bridge gone');
    });
});

describe('invokeCommand outside the shell', () => {
    it('reports no shell and rejects with text naming the command', async () => {
        expect(isDesktopShell()).toBe(false);

        const failure = await invokeCommand('settings_ping').catch((e: unknown) => e);

        expect(typeof failure).toBe('string');
        expect(failure).toContain('settings_ping');
    });
});
