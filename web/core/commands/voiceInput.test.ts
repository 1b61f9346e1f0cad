import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { invokeStartVoiceInput } from './startVoiceInput';
import { invokeStopVoiceInput } from './stopVoiceInput';

let shell: FakeShell;

beforeEach(() => {
    shell = installFakeShell();
});

afterEach(() => {
    shell.uninstall();
});

describe('voice input wrappers', () => {
    it('start sends start_voice_input without arguments and resolves once recording', async () => {
        shell.answer('start_voice_input', null);
        await expect(invokeStartVoiceInput()).resolves.toBeUndefined();
        expect(shell.calls).toEqual([{ cmd: 'start_voice_input', args: {} }]);
    });

    it('stop sends stop_voice_input without arguments and resolves with the sentence', async () => {
        shell.answer('stop_voice_input', '明天上午九点开会');
        await expect(invokeStopVoiceInput()).resolves.toBe('明天上午九点开会');
        shell.answer('stop_voice_input', '');
        await expect(invokeStopVoiceInput()).resolves.toBe('');
        expect(shell.calls).toEqual([
            { cmd: 'stop_voice_input', args: {} },
            { cmd: 'stop_voice_input', args: {} },
        ]);
    });

    it.each([
        ['start', invokeStartVoiceInput, 'start_voice_input', '未找到默认麦克风设备'],
        ['stop', invokeStopVoiceInput, 'stop_voice_input', '录音为空，请说话后再试'],
    ])('%s rejects with the native text as a plain string', async (_, wrapper, cmd, text) => {
        shell.reject(cmd, text);
        const reason = await wrapper().then(
            () => 'resolved',
            (e: unknown) => e,
        );
        expect(reason).toBe(text);
        expect(typeof reason).toBe('string');
    });
});
