import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { installFakeWindow, type FakeWindowOptions } from '../../test/fakeWindow';
import { onWindowResized } from '../shell/window';
import { useUiStore } from '../stores/uiStore';
import { clampStoredExpandedSize, followWindowMode, handleWindowResized } from './useWindowSizing';
import { startWindowDrag } from './windowDrag';
import {
    applyWindowMode,
    computePanelMaxHeight,
    modeForState,
    resetWindowModeState,
} from './windowMode';

let shell: FakeShell;

function windowOf(options: FakeWindowOptions = {}) {
    return installFakeWindow(shell, { echoDelayMs: null, ...options });
}

const windowCommands = () =>
    shell.calls
        .filter((call) => call.cmd.startsWith('plugin:window|set_'))
        .map((call) => call.cmd.slice('plugin:window|'.length));

beforeEach(() => {
    vi.useFakeTimers();
    resetWindowModeState();
    shell = installFakeShell();
    useUiStore.setState({
        activePanel: 'none',
        isLoginPanelOpen: false,
        isAccountMenuOpen: false,
        isOccupationPickerOpen: false,
        expandedWidth: 466,
        expandedHeight: 548,
    });
});

afterEach(() => {
    shell.uninstall();
    vi.useRealTimers();
});

describe('modeForState', () => {
    const base = {
        activePanel: 'none' as const,
        isOccupationPickerOpen: false,
        isLoginPanelOpen: false,
        isAccountMenuOpen: false,
        expandedWidth: 900,
        expandedHeight: 700,
    };
    it.each([
        ['nothing open', {}, { mode: 'none', width: 466, height: 76 }],
        ['sign-in panel', { isLoginPanelOpen: true }, { mode: 'login', width: 466, height: 418 }],
        ['account menu', { isAccountMenuOpen: true }, { mode: 'account', width: 466, height: 618 }],
        ['newspaper', { activePanel: 'news' }, { mode: 'news', width: 900, height: 700 }],
        ['tools', { activePanel: 'tools' }, { mode: 'panel', width: 900, height: 700 }],
        ['picker alone', { isOccupationPickerOpen: true }, { mode: 'panel', width: 900, height: 700 }],
        // a panel wins over the menus
        ['panel and menu', { activePanel: 'chat', isAccountMenuOpen: true }, { mode: 'panel', width: 900, height: 700 }],
    ] as const)('%s', (_name, patch, expected) => {
        expect(modeForState({ ...base, ...patch })).toEqual(expected);
    });
});

describe('computePanelMaxHeight', () => {
    it.each([
        ['a 1000-pixel work area', { workAreaHeight: 1000 }, 900],
        ['the same area at scale 2', { workAreaHeight: 1000, scale: 2 }, 900],
        ['a low monitor', { workAreaHeight: 200 }, 248],
        ['a tall monitor', { workAreaHeight: 3000 }, 1600],
        ['an unknown monitor', { workAreaHeight: null }, 548],
    ])('%s', async (_name, options, expected) => {
        windowOf(options);
        expect(await computePanelMaxHeight()).toBe(expected);
    });

    it('falls back to 548 when the monitor cannot be asked', async () => {
        expect(await computePanelMaxHeight()).toBe(548);
    });
});

describe('applyWindowMode', () => {
    it('grows a panel from the bar downwards, keeping the top-left corner', async () => {
        const win = windowOf({ scale: 2, position: { x: 12, y: 40 }, workAreaHeight: 1040 });
        await applyWindowMode('panel', 1080, 760);

        expect(win.state.size).toEqual({ width: 1080, height: 760 });
        expect(win.sizeRequests).toEqual([{ width: 1080, height: 760 }]);
        expect(win.state.position).toEqual({ x: 12, y: 40 });
        expect(win.positionRequests).toEqual([]);
        expect(win.state).toMatchObject({
            resizable: true,
            min: { width: 466, height: 248 },
            max: { width: 1200, height: 936 },
        });
        // The old limits are lifted before the new size, else they would hold the window.
        expect(windowCommands()).toEqual([
            'set_resizable',
            'set_min_size',
            'set_max_size',
            'set_size',
            'set_resizable',
            'set_min_size',
            'set_max_size',
        ]);
    });

    it.each([
        ['none', 'none', 1080, 760, { width: 466, height: 76 }],
        ['news at 900 wide', 'news', 900, 700, { width: 466, height: 700 }],
        ['a panel too wide and too low', 'panel', 5000, 100, { width: 1200, height: 248 }],
        ['a panel without a height', 'panel', 700, 0, { width: 700, height: 248 }],
        ['the sign-in panel', 'login', 900, 900, { width: 466, height: 418 }],
        ['the account menu', 'account', 0, 0, { width: 466, height: 618 }],
    ] as const)('%s', async (_name, mode, width, height, size) => {
        const win = windowOf({ size: { width: 800, height: 600 }, position: { x: 30, y: 50 } });
        await applyWindowMode(mode, width, height);
        expect(win.state.size).toEqual(size);
        expect(win.state.position).toEqual({ x: 30, y: 50 });
        expect(win.state.min).toEqual(mode === 'news' || mode === 'panel' ? { width: 466, height: 248 } : size);
    });

    it('holds the newspaper at 466 wide against a wider drag', async () => {
        const win = windowOf();
        await applyWindowMode('news', 900, 548);
        win.userResize({ width: 700, height: 600 });
        expect(win.state.size).toEqual({ width: 466, height: 600 });
    });

    it('within 2 pixels of the target only applies the limits', async () => {
        const win = windowOf({ size: { width: 467, height: 546 } });
        await applyWindowMode('panel', 466, 548);
        expect(win.sizeRequests).toEqual([]);
        expect(windowCommands()).toEqual(['set_resizable', 'set_min_size', 'set_max_size']);
    });

    it('ends in the newest of two quick mode changes', async () => {
        const win = windowOf();
        const first = applyWindowMode('panel', 1080, 760);
        const second = applyWindowMode('login', 466, 418);
        await Promise.all([first, second]);
        expect(win.state.size).toEqual({ width: 466, height: 418 });
        expect(win.sizeRequests).toEqual([{ width: 466, height: 418 }]);
        expect(win.state.max).toEqual({ width: 466, height: 418 });
    });

    it.each([
        ['closed at once', [['panel', 1080, 760], ['none', 466, 76]]],
        ['closed, opened and closed again at once', [['panel', 1080, 760], ['none', 466, 76], ['panel', 1080, 760], ['none', 466, 76]]],
        ['closed and opened again at once', [['panel', 1080, 760], ['none', 466, 76], ['panel', 1080, 760]]],
    ] as const)('returns the bar to its place when a panel near the screen bottom is %s', async (_name, modes) => {
        const win = windowOf({ position: { x: 300, y: 900 }, workAreaHeight: 1040, keepsOnScreen: true });
        await applyWindowMode('none', 466, 76);
        await Promise.all(modes.map(([mode, width, height]) => applyWindowMode(mode, width, height)));
        const last = modes.at(-1)?.[0];
        expect(win.state.size).toEqual(last === 'none' ? { width: 466, height: 76 } : { width: 1080, height: 760 });
        await applyWindowMode('none', 466, 76);
        expect(win.state).toMatchObject({
            position: { x: 300, y: 900 },
            size: { width: 466, height: 76 },
            resizable: false,
            max: { width: 466, height: 76 },
        });
    });

    it('puts the bar back where it stood when a window manager moved the window up for a panel', async () => {
        const win = windowOf({ position: { x: 300, y: 900 }, workAreaHeight: 1040, keepsOnScreen: true });
        await applyWindowMode('panel', 1080, 760);
        expect(win.state.position).toEqual({ x: 300, y: 280 });
        // from one panel to another, and to the account menu, the bar's place is kept
        await applyWindowMode('news', 466, 548);
        await applyWindowMode('account', 466, 618);
        const closing = applyWindowMode('none', 466, 76);
        // the place goes right behind the size, before any answer: no frame shows the bar up there
        expect(windowCommands().slice(-2)).toEqual(['set_size', 'set_position']);
        await closing;
        expect(win.state).toMatchObject({ position: { x: 300, y: 900 }, size: { width: 466, height: 76 } });

        // moved by the user while the panel is open: the bar stays where the user put it
        await applyWindowMode('panel', 1080, 760);
        startWindowDrag();
        win.userMove({ x: 500, y: 100 });
        await applyWindowMode('none', 466, 76);
        expect(win.state.position).toEqual({ x: 500, y: 100 });
        await applyWindowMode('login', 466, 418);
        await applyWindowMode('none', 466, 76);
        expect(win.state.position).toEqual({ x: 500, y: 100 });
    });

    describe('once the window size is known', () => {
        it('sends a new size right behind the place, before any answer, and finishes as before', async () => {
            const win = windowOf({ scale: 2, position: { x: 12, y: 40 }, workAreaHeight: 1040 });
            await applyWindowMode('panel', 1080, 760);
            shell.calls.length = 0;

            const closing = applyWindowMode('none', 466, 76);
            expect(win.sizeRequests.at(-1)).toEqual({ width: 466, height: 76 });
            expect(shell.commands().slice(0, 5)).toEqual([
                'plugin:window|outer_position',
                'plugin:window|set_resizable',
                'plugin:window|set_min_size',
                'plugin:window|set_max_size',
                'plugin:window|set_size',
            ]);
            // the size it had is known: no read of it
            expect(shell.commands()).not.toContain('plugin:window|outer_size');
            await closing;
            expect(win.state).toMatchObject({
                position: { x: 12, y: 40 },
                size: { width: 466, height: 76 },
                resizable: false,
                max: { width: 466, height: 76 },
            });
            expect(win.sizeRequests).toHaveLength(2);
        });

        it('corrects a size guessed for another monitor once the monitor answers', async () => {
            const win = windowOf({ workAreaHeight: 1040 });
            await applyWindowMode('none', 466, 76);
            // the monitor was never read: the guess holds the panel to 548 high
            await applyWindowMode('panel', 1080, 1000);
            expect(win.sizeRequests).toEqual([
                { width: 1080, height: 548 },
                { width: 1080, height: 936 },
            ]);
            expect(win.state.size).toEqual({ width: 1080, height: 936 });
        });

        it('leaves the size the user dragged the window to alone', async () => {
            const win = installFakeWindow(shell, { echoDelayMs: 30 });
            const stop = onWindowResized((size) => void handleWindowResized(size));
            useUiStore.setState({ activePanel: 'chat' });
            await applyWindowMode('panel', 466, 548);
            await vi.advanceTimersByTimeAsync(500);

            win.userResize({ width: 700, height: 650 });
            await vi.advanceTimersByTimeAsync(30);
            const { expandedWidth, expandedHeight } = useUiStore.getState();
            expect([expandedWidth, expandedHeight]).toEqual([700, 650]);
            await applyWindowMode('panel', expandedWidth, expandedHeight);
            expect(win.sizeRequests).toEqual([{ width: 466, height: 548 }]);
            stop();
        });
    });

    it('never rejects when the window service fails', async () => {
        const win = windowOf();
        shell.reject('plugin:window|set_size', 'window not found: main');
        await expect(applyWindowMode('panel', 900, 600)).resolves.toBeUndefined();
        expect(win.state.size).toEqual({ width: 466, height: 76 });
        // nothing after the failed size
        expect(windowCommands()).toEqual(['set_resizable', 'set_min_size', 'set_max_size', 'set_size']);
    });
});

describe('followWindowMode', () => {
    it('grows the window in the store change that opens a panel, before the page renders it', async () => {
        const win = windowOf();
        const stop = followWindowMode();
        await vi.advanceTimersByTimeAsync(0);
        shell.calls.length = 0;

        useUiStore.setState({ chatDraft: 'hello' });
        expect(shell.calls).toEqual([]);

        useUiStore.setState({ activePanel: 'memo' });
        expect(win.sizeRequests).toEqual([{ width: 466, height: 548 }]);
        await vi.advanceTimersByTimeAsync(0);
        expect(win.state).toMatchObject({
            size: { width: 466, height: 548 },
            min: { width: 466, height: 248 },
        });
        stop();
    });
});

describe('resize events', () => {
    it('drops the echoes of its own changes and stores what the user does', async () => {
        const win = installFakeWindow(shell, { echoDelayMs: 30, scale: 2 });
        const seen: Promise<void>[] = [];
        const stop = onWindowResized((size) => seen.push(handleWindowResized(size)));
        useUiStore.setState({ activePanel: 'chat' });

        await applyWindowMode('panel', 700, 600);
        await vi.advanceTimersByTimeAsync(30);
        await Promise.all(seen);
        expect(seen).toHaveLength(1);
        expect(useUiStore.getState()).toMatchObject({ expandedWidth: 466, expandedHeight: 548 });

        await vi.advanceTimersByTimeAsync(500);
        win.userResize({ width: 801, height: 651 });
        await vi.advanceTimersByTimeAsync(30);
        await Promise.all(seen);
        expect(useUiStore.getState()).toMatchObject({ expandedWidth: 801, expandedHeight: 651 });
        stop();
    });

    it.each([
        ['a wide drag of a panel', 'tools', { width: 1500, height: 100 }, { expandedWidth: 1200, expandedHeight: 248 }],
        ['the newspaper', 'news', { width: 900, height: 700 }, { expandedWidth: 466, expandedHeight: 700 }],
        ['a height above the monitor', 'chat', { width: 600, height: 1100 }, { expandedWidth: 600, expandedHeight: 900 }],
    ] as const)('stores %s within the limits', async (_name, panel, size, stored) => {
        windowOf({ workAreaHeight: 1000 });
        useUiStore.setState({ activePanel: panel });
        await handleWindowResized(size);
        expect(useUiStore.getState()).toMatchObject(stored);
    });

    it('puts the bar back to 466 × 76 when something else resized it, a pixel apart excepted', async () => {
        const win = windowOf({ size: { width: 467, height: 77 } });
        await handleWindowResized({ width: 467, height: 77 });
        expect(win.sizeRequests).toEqual([]);

        win.state.size = { width: 600, height: 300 };
        await handleWindowResized({ width: 600, height: 300 });
        expect(win.state.size).toEqual({ width: 466, height: 76 });
    });

    it('keeps the sign-in panel at its fixed size', async () => {
        const win = windowOf({ size: { width: 500, height: 500 } });
        useUiStore.setState({ isLoginPanelOpen: true });
        await handleWindowResized({ width: 500, height: 500 });
        expect(win.state.size).toEqual({ width: 466, height: 418 });
    });

    it('clamps the stored size to the monitor at start', async () => {
        windowOf({ workAreaHeight: 1000 });
        useUiStore.setState({ expandedWidth: 300, expandedHeight: 1100 });
        await clampStoredExpandedSize();
        expect(useUiStore.getState()).toMatchObject({ expandedWidth: 466, expandedHeight: 900 });
    });
});
