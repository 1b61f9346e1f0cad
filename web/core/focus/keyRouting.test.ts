import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { useUiStore, type PanelId } from '../stores/uiStore';
import { claimEscape } from './escapeClaims';
import { APP_KEY_EVENT, createKeyRouter } from './keyRouting';
import { setKeyWindow } from './keyWindow';
import { isModalOpen, registerOpenModal } from './modal';

let shell: FakeShell;
let clock = 0;
let route: (event: KeyboardEvent) => void;
let appKeys: unknown[];
const onAppKey = (event: Event) => appKeys.push((event as CustomEvent).detail);

function press(key: string, init: KeyboardEventInit = {}): KeyboardEvent {
    const event = new KeyboardEvent('keydown', { key, cancelable: true, ...init });
    route(event);
    return event;
}

function openState(patch: Partial<ReturnType<typeof useUiStore.getState>>) {
    useUiStore.setState({
        activePanel: 'none',
        isLoginPanelOpen: false,
        isAccountMenuOpen: false,
        isOccupationPickerOpen: false,
        ...patch,
    });
}

beforeEach(() => {
    vi.useFakeTimers();
    shell = installFakeShell();
    shell.answer('window_steal_focus', { isKeyWindow: true, webviewFirstResponder: true });
    clock = 1_000;
    route = createKeyRouter(() => clock);
    appKeys = [];
    window.addEventListener(APP_KEY_EVENT, onAppKey);
    setKeyWindow(true);
    openState({});
});

afterEach(() => {
    window.removeEventListener(APP_KEY_EVENT, onAppKey);
    shell.uninstall();
    vi.useRealTimers();
});

describe('Tab and Shift+Tab', () => {
    it.each([
        ['chat', false, 'category'],
        ['category', false, 'news'],
        ['news', false, 'tools'],
        ['tools', false, 'memo'],
        ['memo', false, 'chat'],
        ['chat', true, 'memo'],
        ['category', true, 'chat'],
    ] as const)('from %s (shift %s) opens %s', (from, shiftKey, to) => {
        openState({ activePanel: from });
        const event = press('Tab', { shiftKey });
        expect(event.defaultPrevented).toBe(true);
        expect(useUiStore.getState().activePanel).toBe(to);
        expect(shell.commands()).toContain('window_steal_focus');
    });

    it.each([
        ['nothing open', {}],
        ['the sign-in panel', { isLoginPanelOpen: true }],
        ['the picker over a panel', { activePanel: 'chat' as PanelId, isOccupationPickerOpen: true }],
        ['the account menu', { isAccountMenuOpen: true }],
    ])('keeps its own meaning with %s', (_name, patch) => {
        openState(patch);
        const before = useUiStore.getState().activePanel;
        expect(press('Tab').defaultPrevented).toBe(false);
        expect(useUiStore.getState().activePanel).toBe(before);
    });

    it('a second Tab within 50 ms is swallowed without moving on', () => {
        openState({ activePanel: 'chat' });
        press('Tab');
        clock += 49;
        expect(press('Tab').defaultPrevented).toBe(true);
        expect(useUiStore.getState().activePanel).toBe('category');
        clock += 1;
        press('Tab');
        expect(useUiStore.getState().activePanel).toBe('news');
    });

    it('focuses the new panel 40 ms after the window took the focus', async () => {
        openState({ activePanel: 'chat' });
        document.body.innerHTML = '<input type="search" id="q">';
        press('Tab');
        await vi.advanceTimersByTimeAsync(39);
        expect(document.activeElement?.id).not.toBe('q');
        await vi.advanceTimersByTimeAsync(1);
        expect(document.activeElement?.id).toBe('q');
        document.body.innerHTML = '';
    });
});

describe('Escape', () => {
    it('closes what is open once for two presses within 50 ms', () => {
        openState({ activePanel: 'news' });
        expect(press('Escape').defaultPrevented).toBe(true);
        expect(useUiStore.getState().activePanel).toBe('none');

        openState({ isAccountMenuOpen: true });
        clock += 30;
        expect(press('Escape').defaultPrevented).toBe(false);
        expect(useUiStore.getState().isAccountMenuOpen).toBe(true);
        clock += 20;
        press('Escape');
        expect(useUiStore.getState().isAccountMenuOpen).toBe(false);
    });

    it('is left alone when nothing is open', () => {
        expect(press('Escape').defaultPrevented).toBe(false);
    });

    it('is left to a view that claims it, and only while it does; Tab still moves on', () => {
        openState({ activePanel: 'tools' });
        let wanted = true;
        const release = claimEscape(() => wanted);
        expect(press('Escape').defaultPrevented).toBe(false);
        expect(useUiStore.getState().activePanel).toBe('tools');
        clock += 100;
        expect(press('Tab').defaultPrevented).toBe(true);
        expect(useUiStore.getState().activePanel).toBe('memo');

        // a press the view declines (the focus sits in a field) closes as usual
        wanted = false;
        clock += 100;
        expect(press('Escape').defaultPrevented).toBe(true);
        expect(useUiStore.getState().activePanel).toBe('none');

        wanted = true;
        release();
        openState({ activePanel: 'tools' });
        clock += 100;
        press('Escape');
        expect(useUiStore.getState().activePanel).toBe('none');
    });
});

describe('arrows', () => {
    it('are handed on also while a text field has the focus, duplicates dropped', () => {
        document.body.innerHTML = '<input id="field">';
        document.getElementById('field')!.focus();
        const event = press('ArrowDown', { shiftKey: true });
        clock += 10;
        press('ArrowDown');
        clock += 100;
        press('ArrowLeft');
        expect(event.defaultPrevented).toBe(false);
        expect(appKeys).toEqual([
            { key: 'ArrowDown', shiftKey: true },
            { key: 'ArrowLeft', shiftKey: false },
        ]);
        document.body.innerHTML = '';
    });
});

describe('when the routing stays out', () => {
    const keys: [string, KeyboardEventInit][] = [
        ['Escape', {}],
        ['Tab', {}],
        ['ArrowUp', {}],
    ];

    function expectUntouched() {
        for (const [key, init] of keys) {
            clock += 100;
            expect(press(key, init).defaultPrevented).toBe(false);
        }
        expect(useUiStore.getState().activePanel).toBe('chat');
        expect(appKeys).toEqual([]);
    }

    it('during IME composition', () => {
        openState({ activePanel: 'chat' });
        for (const [key] of keys) press(key, { isComposing: true });
        press('Escape', { keyCode: 229 } as KeyboardEventInit);
        expect(useUiStore.getState().activePanel).toBe('chat');
        expect(appKeys).toEqual([]);
    });

    it('while a dialog is registered as modal, until it is released', () => {
        openState({ activePanel: 'chat' });
        const release = registerOpenModal();
        expectUntouched();
        release();
        release();
        expect(isModalOpen()).toBe(false);
        expect(press('Escape').defaultPrevented).toBe(true);
    });

    it('while the window is not the key window', () => {
        openState({ activePanel: 'chat' });
        setKeyWindow(false);
        expectUntouched();
    });
});
