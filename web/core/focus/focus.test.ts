import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { useUiStore, type PanelId } from '../stores/uiStore';
import { focusActivePanel, focusChatComposer, focusFirstField, stealFocus } from './focus';

let shell: FakeShell;

const active = () => (document.activeElement as HTMLElement | null)?.id ?? '';

function page(html: string) {
    document.body.innerHTML = html;
}

beforeEach(() => {
    vi.useFakeTimers();
    shell = installFakeShell();
    useUiStore.setState({ activePanel: 'none', isLoginPanelOpen: false });
});

afterEach(() => {
    document.body.innerHTML = '';
    shell.uninstall();
    vi.useRealTimers();
});

describe('focusActivePanel', () => {
    const panel = `
        <input id="sink" data-zemlo-key-sink>
        <input id="search" type="search">
        <input id="first" data-zemlo-first-field>
        <textarea id="any" data-zemlo-chat-composer></textarea>
        <textarea id="composer" data-zemlo-chat-composer="panel"></textarea>`;

    it.each([
        ['chat', 'composer'],
        ['category', 'search'],
        ['tools', 'search'],
        ['memo', 'first'],
        ['news', 'first'],
        ['none', 'first'],
    ] as const)('%s takes the keys in #%s', (open, target) => {
        page(panel);
        useUiStore.setState({ activePanel: open as PanelId });
        expect(focusActivePanel()).toBe(true);
        expect(active()).toBe(target);
    });

    it('falls back from a missing field to the key sink', () => {
        page('<input id="sink" data-zemlo-key-sink><input id="other">');
        useUiStore.setState({ activePanel: 'tools' });
        expect(focusActivePanel()).toBe(true);
        expect(active()).toBe('sink');
        expect(focusFirstField()).toBe(false);
    });

    it('the coach chat prefers its own composer over any other', () => {
        page('<input id="sink" data-zemlo-key-sink><textarea id="any" data-zemlo-chat-composer></textarea>');
        useUiStore.setState({ activePanel: 'chat' });
        focusActivePanel();
        expect(active()).toBe('any');
    });
});

describe('focusChatComposer', () => {
    it('asks the chat first, then keeps trying while the panel mounts', async () => {
        const asked = vi.fn();
        window.addEventListener('zemlo-focus-chat', asked);
        page('<div id="root"></div>');
        const done = focusChatComposer();
        expect(asked).toHaveBeenCalledTimes(1);
        await vi.advanceTimersByTimeAsync(150);
        document.getElementById('root')!.innerHTML =
            '<textarea id="composer" data-zemlo-chat-composer="panel"></textarea>';
        await vi.advanceTimersByTimeAsync(50);
        await expect(done).resolves.toBe(true);
        expect(active()).toBe('composer');
        window.removeEventListener('zemlo-focus-chat', asked);
    });

    it('counts the key sink as a success: it holds the typing', async () => {
        page('<input id="sink" data-zemlo-key-sink>');
        await expect(focusChatComposer()).resolves.toBe(true);
        expect(active()).toBe('sink');
    });

    it('gives up after 13 tries, 50 ms apart', async () => {
        page('');
        const spy = vi.spyOn(document, 'querySelector');
        const done = focusChatComposer();
        await vi.advanceTimersByTimeAsync(12 * 50);
        await expect(done).resolves.toBe(false);
        // three selectors per try
        expect(spy).toHaveBeenCalledTimes(13 * 3);
        spy.mockRestore();
    });
});

describe('stealFocus', () => {
    it('uses the native routine when it answers', async () => {
        shell.answer('window_steal_focus', { isKeyWindow: true, webviewFirstResponder: true });
        await stealFocus();
        expect(shell.commands()).toEqual(['window_steal_focus']);
    });

    it('falls back to show, unminimise and focus, each failure ignored', async () => {
        shell.reject('window_steal_focus', '主窗口不存在');
        shell.answer('plugin:window|set_focus', null);
        await stealFocus();
        expect(shell.calls).toEqual([
            { cmd: 'window_steal_focus', args: {} },
            { cmd: 'plugin:window|show', args: { label: 'main' } },
            { cmd: 'plugin:window|unminimize', args: { label: 'main' } },
            { cmd: 'plugin:window|set_focus', args: { label: 'main' } },
        ]);
    });
});
