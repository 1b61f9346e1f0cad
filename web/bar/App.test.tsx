import { act, fireEvent, render, screen } from '@testing-library/react';
import { MotionGlobalConfig } from 'motion/react';
import { StrictMode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../test/fakeShell';
import { installFakeWindow } from '../test/fakeWindow';
import { useUiStore } from '../core/stores/uiStore';
import { App } from './App';

// Small stand-ins for the panels, which say whether they draw for a rehearsal.
vi.mock('./panels/registry', async () => {
    const { preloadable, useRehearsing } = await import('../core/loadable');
    const stand = (name: string) =>
        preloadable(async () => ({
            default: function StandIn() {
                return <p data-panel={name}>{useRehearsing() ? 'rehearsing' : 'on screen'}</p>;
            },
        }));
    const plainPanels = { memo: stand('memo'), category: stand('category'), news: stand('news'), tools: stand('tools') };
    return { plainPanels, CoachPanel: stand('chat'), preloadPanels: [] };
});

// Animation frames are run by hand so each step of the start-up can be observed.
let frames = new Map<number, FrameRequestCallback>();
function runFrame() {
    const due = [...frames.values()];
    frames = new Map();
    for (const callback of due) callback(performance.now());
}

// The layers under the pill load on first need; a step waits for that import too.
async function settle() {
    await act(async () => {
        await vi.advanceTimersByTimeAsync(0);
        await vi.dynamicImportSettled();
        await vi.advanceTimersByTimeAsync(0);
    });
}

async function renderApp() {
    const view = render(
        <StrictMode>
            <App />
        </StrictMode>,
    );
    await settle();
    return view;
}

const START_UP = [
    'settings_ping',
    'auth_get_current_user',
    'window_ready_show',
    'plugin:window|show',
];

describe('App start-up', () => {
    let shell: FakeShell;
    const startUpCalls = () => shell.calls.filter((call) => START_UP.includes(call.cmd));

    beforeEach(() => {
        frames = new Map();
        let nextFrame = 1;
        vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => {
            frames.set(nextFrame, callback);
            return nextFrame++;
        });
        vi.stubGlobal('cancelAnimationFrame', (id: number) => frames.delete(id));
        vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
        // The catalogue comes from the web site; a valid one keeps the cloud fallback quiet.
        vi.stubGlobal('fetch', async () =>
            Response.json({
                version: 'v1',
                updatedAt: '2025-01-01',
                categories: [{ id: 'dev', label: '开发', sections: [] }],
            }),
        );
        // Exits finish on the next frame, so a test sees what is left once it has gone.
        MotionGlobalConfig.skipAnimations = true;
        localStorage.clear();
        useUiStore.setState({ activePanel: 'none', isAccountMenuOpen: false, isLoginPanelOpen: false });
        shell = installFakeShell();
    });

    afterEach(() => {
        MotionGlobalConfig.skipAnimations = false;
        shell.uninstall();
        vi.useRealTimers();
        vi.unstubAllGlobals();
    });

    it('asks to be shown after two frames and a task, and only then pings the settings and asks for the user', async () => {
        shell.answer('settings_ping', 'pong');
        shell.answer('auth_get_current_user', null);
        shell.answer('window_ready_show', null);

        await renderApp();
        expect(startUpCalls()).toEqual([]);

        runFrame();
        await settle();
        expect(startUpCalls()).toEqual([]);

        // The second frame only queues the task; nothing is sent until it runs.
        runFrame();
        expect(startUpCalls()).toEqual([]);
        await settle();
        expect(startUpCalls()).toEqual([
            { cmd: 'window_ready_show', args: {} },
            { cmd: 'settings_ping', args: {} },
            { cmd: 'auth_get_current_user', args: {} },
        ]);
        expect(document.documentElement.getAttribute('data-zemlo-os')).toBe('other');
        expect(document.documentElement.getAttribute('data-zemlo-font')).toBe('md');

        runFrame();
        await act(async () => {
            await vi.advanceTimersByTimeAsync(1_000);
        });
        expect(startUpCalls()).toHaveLength(3);
    });

    it('shows its own window when window_ready_show is refused', async () => {
        shell.reject('window_ready_show', '窗口未就绪');
        // settings_ping and plugin:window|show keep the default rejection; neither may escape.

        await renderApp();
        runFrame();
        runFrame();
        await settle();

        expect(startUpCalls()).toEqual([
            { cmd: 'window_ready_show', args: {} },
            { cmd: 'settings_ping', args: {} },
            { cmd: 'auth_get_current_user', args: {} },
            { cmd: 'plugin:window|show', args: { label: 'main' } },
        ]);
    });

    it('draws the bar with a hidden key sink that stays out of reach', async () => {
        const { container } = await renderApp();

        const root = container.querySelector('[data-window="main"]');
        expect(root).not.toBeNull();
        expect(root!.hasAttribute('data-zemlo-shell')).toBe(true);
        const pill = root!.querySelector('[data-zemlo-bar] [data-component="NAV-001"]')!;
        for (const part of ['INP-CHAT', 'ICO-CHAT', 'ICO-SITE', 'ICO-002', 'BAR-DRAG']) {
            expect(pill.querySelector(`[data-component="${part}"]`)).not.toBeNull();
        }
        expect(screen.getByRole('navigation', { name: '主导航' }).hasAttribute('data-no-drag')).toBe(true);

        const sinks = container.querySelectorAll('input[data-zemlo-key-sink]');
        expect(sinks).toHaveLength(1);
        const sink = sinks[0] as HTMLInputElement;
        expect(sink.parentElement).toBe(root);
        expect(sink.getAttribute('aria-hidden')).toBe('true');
        expect(sink.tabIndex).toBe(-1);
        expect(sink.getAttribute('autocomplete')).toBe('off');
    });

    it('registers the global shortcut, tracks the key window and stops read-aloud at start', async () => {
        await renderApp();
        const commands = shell.commands();
        expect(commands).toContain('plugin:global-shortcut|is_registered');
        expect(commands).toContain('window_is_foreground');
        expect(commands).toContain('stop_speaking');
        // the bar at rest: its size is read before anything is set
        expect(commands).toContain('plugin:window|scale_factor');
    });

    it('shows the update banner for an installed update until it is dismissed', async () => {
        await renderApp();
        act(() => {
            window.dispatchEvent(new CustomEvent('zemlo-update-ready', { detail: { version: '1.4.0' } }));
        });
        expect(screen.getByText('新版本就绪')).toBeTruthy();
        expect(screen.getByText('1.4.0')).toBeTruthy();

        shell.reject('plugin:process|restart', 'restart is not available');
        fireEvent.click(screen.getByRole('button', { name: '立即重启' }));
        await settle();
        expect(shell.commands()).toContain('plugin:process|restart');

        fireEvent.click(screen.getByRole('button', { name: '关闭更新提示' }));
        for (let i = 0; i < 5; i += 1) runFrame();
        await settle();
        // the toast held back by the banner shows once it is gone
        expect(screen.queryByText('新版本就绪')).toBeNull();
        expect(screen.getByText('没重启成，请手动退出后再打开')).toBeTruthy();
    });

    it('answers the tray’s check-update with a manual check', async () => {
        shell.answer('plugin:app|version', '1.0.0');
        shell.answer('plugin:updater|check', null);
        await renderApp();
        act(() => shell.emit('zemlo-manual-check-update'));
        await settle();
        expect(shell.commands()).toContain('plugin:updater|check');
        expect(screen.getByText('已是最新版本')).toBeTruthy();
    });

    it.each([
        ['the chat button', () => fireEvent.click(screen.getByRole('button', { name: '与我对话' }))],
        [
            'text sent from the chat input',
            () => {
                const input = screen.getByLabelText('与我对话，输入后回车发送');
                fireEvent.change(input, { target: { value: '今天先做什么' } });
                fireEvent.keyDown(input, { key: 'Enter' });
            },
        ],
    ])('asks for the coach’s window size before raising the bar, for %s', async (_, open) => {
        installFakeWindow(shell);
        shell.answer('window_float', null);
        await renderApp();
        const before = shell.calls.length;
        open();
        const sent = shell.commands().slice(before);
        expect(useUiStore.getState().activePanel).toBe('chat');
        expect(sent.indexOf('plugin:window|set_size')).toBeGreaterThanOrEqual(0);
        expect(sent.indexOf('plugin:window|set_size')).toBeLessThan(sent.indexOf('window_float'));
    });

    it('opens the account menu for ?zemloPreview=account, and Escape closes it', async () => {
        window.history.replaceState(null, '', '/?zemloPreview=account');
        await renderApp();
        expect(useUiStore.getState().isAccountMenuOpen).toBe(true);
        expect(screen.getByRole('dialog', { name: '账户' })).toBeTruthy();
        fireEvent.keyDown(window, { key: 'Escape' });
        expect(useUiStore.getState().isAccountMenuOpen).toBe(false);
        window.history.replaceState(null, '', '/');
    });

    describe('the unseen opening while the page idles', () => {
        // Commands that would count the rehearsal as a use or act on what a person hears.
        const AS_USE = /^(log_user_action|stop_speaking|window_float)$/;
        const memo = () => document.querySelector('[data-panel="memo"]');
        // What the window is asked to change in size and in what it shows, in order.
        const windowSteps = () =>
            shell.calls
                .filter((call) => /^plugin:window\|set_(size|shown_area)$/.test(call.cmd))
                .map(({ cmd, args: { width, height } }) =>
                    `${cmd.slice('plugin:window|'.length)} ${width ?? '-'}x${height ?? '-'}`,
                );

        // Runs frames and timers until the rehearsal has begun, signed in, with the window's
        // size readable: both would let a record of use or a resize through.
        async function untilRehearsing() {
            shell.answer('auth_get_current_user', { uid: 'u1', email: 'a@b.c' });
            shell.answer('plugin:window|scale_factor', 1);
            shell.answer('plugin:window|outer_position', { x: 0, y: 0 });
            shell.answer('plugin:window|outer_size', { width: 466, height: 76 });
            shell.answer('plugin:window|current_monitor', null);
            for (const cmd of ['set_size', 'set_shown_area', 'set_min_size', 'set_max_size', 'set_resizable']) {
                shell.answer(`plugin:window|${cmd}`, null);
            }
            await renderApp();
            for (let i = 0; i < 40 && !memo(); i += 1) {
                runFrame();
                await act(async () => {
                    await vi.advanceTimersByTimeAsync(50);
                    await vi.dynamicImportSettled();
                });
            }
            expect(memo()?.textContent).toBe('rehearsing');
            return shell.calls.length;
        }

        it('draws a panel hidden and out of reach, in a window grown with only the bar shown', async () => {
            const before = await untilRehearsing();
            const panel = memo()!.closest('[inert]') as HTMLElement;
            expect(panel).not.toBeNull();
            expect(panel.style.visibility).toBe('hidden');
            expect(panel.getAttribute('aria-hidden')).toBe('true');
            expect(screen.getByRole('button', { name: '正事' }).getAttribute('aria-pressed')).toBe('false');
            fireEvent.keyDown(window, { key: 'Escape' });

            await act(async () => {
                await vi.advanceTimersByTimeAsync(1_000);
            });
            runFrame();
            await settle();
            expect(memo()).toBeNull();
            expect(useUiStore.getState()).toMatchObject({ activePanel: 'none', panelRehearsal: false });
            expect(shell.calls.slice(before).filter((call) => AS_USE.test(call.cmd))).toEqual([]);
            expect(windowSteps()).toEqual([
                'set_shown_area 466x76',
                'set_size 466x548',
                'set_size 466x76',
                'set_shown_area -x-',
            ]);
        });

        it('gives way at once to a real opening, which counts as one and shows whole', async () => {
            const before = await untilRehearsing();
            shell.answer('window_float', null);
            fireEvent.click(screen.getByRole('button', { name: '正事' }));
            for (let i = 0; i < 3; i += 1) runFrame();
            await settle();

            expect(memo()?.textContent).toBe('on screen');
            expect(memo()!.closest('[inert]')).toBeNull();
            expect(screen.getByRole('button', { name: '正事' }).getAttribute('aria-pressed')).toBe('true');
            const sent = shell.calls.slice(before);
            expect(sent.filter((call) => call.cmd === 'log_user_action').map((call) => call.args.action)).toEqual([
                'open_memo',
                'panel_view',
            ]);
            // the rehearsal's window shows whole again before the opening sizes it
            const steps = [
                'set_shown_area 466x76',
                'set_size 466x548',
                'set_shown_area -x-',
                'set_size 466x548',
            ];
            expect(windowSteps()).toEqual(steps);

            // the end of the rehearsal's time leaves the real panel alone
            await act(async () => {
                await vi.advanceTimersByTimeAsync(1_000);
            });
            expect(useUiStore.getState()).toMatchObject({ activePanel: 'memo', panelRehearsal: false });
            expect(windowSteps()).toEqual(steps);
        });
    });
});
