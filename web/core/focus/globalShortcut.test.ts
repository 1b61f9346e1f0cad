import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { useToastStore } from '../stores/toastStore';
import { useUiStore } from '../stores/uiStore';
import { registerGlobalShortcut, runShortcutAction, shortcutTakenText } from './globalShortcut';
import { useHotkeyStore } from './hotkeyStore';
import { isKeyWindow, setKeyWindow } from './keyWindow';
import { trackKeyWindow } from './trackKeyWindow';
import { useGlobalShortcut } from './useGlobalShortcut';

let shell: FakeShell;
const held = new Set<string>();

function shortcutService() {
    shell.handle('plugin:global-shortcut|is_registered', (args) => held.has(String(args.shortcut)));
    shell.handle('plugin:global-shortcut|register', (args) => {
        const shortcut = String(args.shortcut);
        if (held.has(shortcut)) throw `${shortcut} 快捷键注册失败: 已注册`;
        held.add(shortcut);
        return null;
    });
    shell.handle('plugin:global-shortcut|unregister', (args) => {
        held.delete(String(args.shortcut));
        return null;
    });
}

const toast = () => useToastStore.getState().text;
const shortcutCalls = () =>
    shell.calls
        .filter((call) => call.cmd.startsWith('plugin:global-shortcut|'))
        .map((call) => `${call.cmd.split('|')[1]} ${String(call.args.shortcut)}`);

beforeEach(() => {
    vi.useFakeTimers();
    shell = installFakeShell();
    held.clear();
    shortcutService();
    useToastStore.setState({ text: null });
    useHotkeyStore.setState({ toggleBar: 'Alt+Space' });
    localStorage.clear();
    useUiStore.setState({ activePanel: 'none', isLoginPanelOpen: false, isAccountMenuOpen: false });
    document.body.innerHTML = '';
});

afterEach(() => {
    shell.uninstall();
    vi.useRealTimers();
    vi.unstubAllGlobals();
});

describe('registering the global shortcut', () => {
    it('takes the combination, first letting go of an earlier grab of its own', async () => {
        held.add('Alt+Space');
        await registerGlobalShortcut('Alt+Space').ready;
        expect(shortcutCalls()).toEqual([
            'is_registered Alt+Space',
            'unregister Alt+Space',
            'register Alt+Space',
        ]);
        expect(toast()).toBeNull();
    });

    it('uses Alt+Space for an empty setting', async () => {
        expect(registerGlobalShortcut('  ').shortcut).toBe('Alt+Space');
    });

    it.each([
        ['elsewhere', 'Mozilla/5.0 (X11; Linux x86_64)', 'Alt+Space 已被占用，换一个快捷键后再试'],
        ['on a Mac', 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)', 'Option+Space 已被占用，换一个快捷键后再试'],
    ])('a taken combination shows the toast %s', async (_where, agent, text) => {
        vi.stubGlobal('navigator', { ...navigator, userAgent: agent });
        shell.reject('plugin:global-shortcut|register', 'Alt+Space 快捷键注册失败: 已被占用');
        await registerGlobalShortcut('Alt+Space').ready;
        expect(toast()).toBe(text);
        expect(shortcutTakenText(agent)).toBe(text);
    });

    it('a taken combination is announced once per profile and combination', async () => {
        const taken = 'Alt+Space 已被占用，换一个快捷键后再试';
        const fail = () => shell.reject('plugin:global-shortcut|register', '快捷键注册失败: 已被占用');
        const launch = async (combination: string) => {
            useToastStore.setState({ text: null });
            await registerGlobalShortcut(combination).ready;
            return toast();
        };
        fail();
        expect(await launch('Alt+Space')).toBe(taken);
        expect(await launch('Alt+Space')).toBeNull();
        // another combination the desktop holds too
        expect(await launch('Ctrl+Space')).toBe(taken);
        expect(await launch('Alt+Space')).toBeNull();
        // freed meanwhile, then held again
        shortcutService();
        expect(await launch('Alt+Space')).toBeNull();
        fail();
        expect(await launch('Alt+Space')).toBe(taken);
    });

    it('the combination set for the shortcut is kept in the profile', async () => {
        useHotkeyStore.getState().setToggleBar('Ctrl+Alt+Z');
        vi.resetModules();
        const { useHotkeyStore: reloaded } = await import('./hotkeyStore');
        expect(reloaded.getState().toggleBar).toBe('Ctrl+Alt+Z');
        localStorage.setItem('zemlo-hotkeys', '{"toggleBar": 5}');
        vi.resetModules();
        const { useHotkeyStore: unreadable } = await import('./hotkeyStore');
        expect(unreadable.getState().toggleBar).toBe('Alt+Space');
    });

    it('a release waits for the registration it undoes; a failure after it stays quiet', async () => {
        let fail: () => void = () => undefined;
        shell.handle(
            'plugin:global-shortcut|register',
            () => new Promise((_resolve, reject) => (fail = () => reject('busy'))),
        );
        const registration = registerGlobalShortcut('Alt+Space');
        await vi.advanceTimersByTimeAsync(0);
        const released = registration.release();
        await vi.advanceTimersByTimeAsync(0);
        expect(shortcutCalls()).toEqual(['is_registered Alt+Space', 'register Alt+Space']);
        fail();
        await released;
        expect(toast()).toBeNull();
        expect(shortcutCalls()).toEqual([
            'is_registered Alt+Space',
            'register Alt+Space',
            'unregister Alt+Space',
        ]);
    });

    it('a release before the registration ran skips it', async () => {
        const registration = registerGlobalShortcut('Alt+Space');
        await registration.release();
        expect(shortcutCalls()).toEqual(['unregister Alt+Space']);
        expect(held).toEqual(new Set());
    });

    it('mounting twice in a row (strict mode) ends with one grab and no toast', async () => {
        const { unmount, rerender } = renderHook(() => useGlobalShortcut());
        rerender();
        await act(() => vi.advanceTimersByTimeAsync(0));
        expect(held).toEqual(new Set(['Alt+Space']));
        expect(toast()).toBeNull();

        act(() => useHotkeyStore.setState({ toggleBar: 'Ctrl+K' }));
        await act(() => vi.advanceTimersByTimeAsync(0));
        expect(held).toEqual(new Set(['Ctrl+K']));

        unmount();
        await vi.advanceTimersByTimeAsync(0);
        expect(held).toEqual(new Set());
    });
});

describe('pressing the shortcut', () => {
    it('with nothing open raises the window, opens the coach chat and focuses its composer', async () => {
        shell.answer('window_steal_focus', { isKeyWindow: true, webviewFirstResponder: true });
        renderHook(() => useGlobalShortcut());
        await act(() => vi.advanceTimersByTimeAsync(0));

        act(() => shell.emit('global-shortcut', { shortcut: 'Alt+Space', state: 'Released' }));
        await act(() => vi.advanceTimersByTimeAsync(0));
        expect(useUiStore.getState().activePanel).toBe('none');

        document.body.innerHTML = '<div id="host"></div>';
        act(() => shell.emit('global-shortcut', { shortcut: 'Alt+Space', state: 'Pressed' }));
        await act(() => vi.advanceTimersByTimeAsync(0));
        expect(shell.commands()).toContain('window_steal_focus');
        expect(useUiStore.getState().activePanel).toBe('chat');

        document.getElementById('host')!.innerHTML =
            '<textarea id="composer" data-zemlo-chat-composer="panel"></textarea>';
        await act(() => vi.advanceTimersByTimeAsync(100));
        expect(document.activeElement?.id).toBe('composer');
    });

    it('with a panel open focuses that panel', async () => {
        shell.answer('window_steal_focus', { isKeyWindow: true, webviewFirstResponder: true });
        useUiStore.setState({ activePanel: 'memo' });
        document.body.innerHTML = '<input id="first" data-zemlo-first-field>';
        await runShortcutAction();
        expect(useUiStore.getState().activePanel).toBe('memo');
        expect(document.activeElement?.id).toBe('first');
    });
});

describe('the key-window flag', () => {
    const linux = 'Mozilla/5.0 (X11; Linux x86_64)';

    it('follows the start-up answer, the native event and the focus events', async () => {
        shell.answer('window_is_foreground', false);
        const stop = trackKeyWindow(linux);
        await vi.advanceTimersByTimeAsync(0);
        expect(window.__zemloKeyWindow).toBe(false);

        window.dispatchEvent(new CustomEvent('zemlo-foreground', { detail: { focused: true } }));
        expect(isKeyWindow()).toBe(true);
        window.dispatchEvent(new CustomEvent('zemlo-foreground', { detail: { focused: 'yes' } }));
        expect(isKeyWindow()).toBe(true);

        shell.emit('window:blur');
        expect(isKeyWindow()).toBe(false);
        stop();
    });

    it('outside Windows rests the bar 280 ms after it lost the focus for good', async () => {
        shell.answer('window_is_foreground', false);
        shell.answer('window_rest', null);
        const stop = trackKeyWindow(linux);
        shell.emit('window:blur');
        await vi.advanceTimersByTimeAsync(279);
        expect(shell.commands()).not.toContain('window_rest');
        await vi.advanceTimersByTimeAsync(1);
        expect(shell.commands()).toContain('window_rest');

        // a regained focus cancels the check
        shell.calls.length = 0;
        shell.emit('window:blur');
        await vi.advanceTimersByTimeAsync(100);
        shell.emit('window:focus');
        await vi.advanceTimersByTimeAsync(500);
        expect(shell.commands()).toEqual([]);
        stop();
    });

    it('on Windows leaves the resting to the native side', async () => {
        shell.answer('window_is_foreground', false);
        const stop = trackKeyWindow('Mozilla/5.0 (Windows NT 10.0; Win64; x64)');
        shell.emit('window:blur');
        await vi.advanceTimersByTimeAsync(1_000);
        expect(shell.commands()).toEqual(['window_is_foreground']);
        stop();
    });

    it('without a bool the document decides', () => {
        delete window.__zemloKeyWindow;
        vi.spyOn(document, 'hasFocus').mockReturnValue(false);
        expect(isKeyWindow()).toBe(false);
        setKeyWindow(true);
        expect(isKeyWindow()).toBe(true);
        vi.restoreAllMocks();
    });
});
