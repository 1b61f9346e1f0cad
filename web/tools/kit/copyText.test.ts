import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { copyText } from './copyText';

describe('copyText', () => {
    let shell: FakeShell;
    beforeEach(() => {
        shell = installFakeShell();
    });
    afterEach(() => shell.uninstall());

    it('writes through the clipboard service and resolves to "已复制"', async () => {
        shell.answer('plugin:clipboard-manager|write_text', null);
        await expect(copyText('a\nb')).resolves.toBe('已复制');
        expect(shell.calls).toEqual([{ cmd: 'plugin:clipboard-manager|write_text', args: { text: 'a\nb' } }]);
    });

    it('resolves to "复制失败" whatever the failure', async () => {
        shell.reject('plugin:clipboard-manager|write_text', 'no display');
        await expect(copyText('x')).resolves.toBe('复制失败');
        shell.uninstall();
        await expect(copyText('x')).resolves.toBe('复制失败');
    });

    it('copies nothing for an empty text', async () => {
        await expect(copyText('')).resolves.toBe('');
        expect(shell.calls).toEqual([]);
    });
});
