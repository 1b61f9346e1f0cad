import { act, render } from '@testing-library/react';
import { StrictMode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../test/fakeShell';
import { App } from './App';

// Animation frames are run by hand so each step of the start-up can be observed.
let frames = new Map<number, FrameRequestCallback>();
function runFrame() {
    const due = [...frames.values()];
    frames = new Map();
    for (const callback of due) callback(performance.now());
}

async function settle() {
    await act(async () => {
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

describe('App start-up', () => {
    let shell: FakeShell;

    beforeEach(() => {
        frames = new Map();
        let nextFrame = 1;
        vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => {
            frames.set(nextFrame, callback);
            return nextFrame++;
        });
        vi.stubGlobal('cancelAnimationFrame', (id: number) => frames.delete(id));
        vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
        // The catalogue comes from the web site; a valid one keeps the cloud fallback quiet.
        vi.stubGlobal('fetch', async () =>
            Response.json({
                version: 'v1',
                updatedAt: '2025-01-01',
                categories: [{ id: 'dev', label: '开发', sections: [] }],
            }),
        );
        localStorage.clear();
        shell = installFakeShell();
    });

    afterEach(() => {
        shell.uninstall();
        vi.useRealTimers();
        vi.unstubAllGlobals();
    });

    it('pings the settings, asks for the user, and asks to be shown after two frames and a task', async () => {
        shell.answer('settings_ping', 'pong');
        shell.answer('auth_get_current_user', null);
        shell.answer('window_ready_show', null);
        const started = ['settings_ping', 'auth_get_current_user'];

        await renderApp();
        expect(shell.commands()).toEqual(started);
        expect(document.documentElement.getAttribute('data-zemlo-os')).toBe('other');
        expect(document.documentElement.getAttribute('data-zemlo-font')).toBe('md');

        runFrame();
        await settle();
        expect(shell.commands()).toEqual(started);

        // The second frame only queues the task; nothing is sent until it runs.
        runFrame();
        expect(shell.commands()).toEqual(started);
        await settle();
        expect(shell.commands()).toEqual([...started, 'window_ready_show']);
        expect(shell.calls[2]!.args).toEqual({});

        runFrame();
        await act(async () => {
            await vi.runAllTimersAsync();
        });
        expect(shell.commands()).toEqual([...started, 'window_ready_show']);
    });

    it('shows its own window when window_ready_show is refused', async () => {
        shell.reject('window_ready_show', '窗口未就绪');
        // settings_ping and plugin:window|show keep the default rejection; neither may escape.

        await renderApp();
        runFrame();
        runFrame();
        await settle();

        expect(shell.calls).toEqual([
            { cmd: 'settings_ping', args: {} },
            { cmd: 'auth_get_current_user', args: {} },
            { cmd: 'window_ready_show', args: {} },
            { cmd: 'plugin:window|show', args: { label: 'main' } },
        ]);
    });

    it('draws the bar with a hidden key sink that stays out of reach', async () => {
        const { container } = await renderApp();

        const root = container.querySelector('[data-window="main"]');
        expect(root).not.toBeNull();
        expect(root!.hasAttribute('data-zemlo-shell')).toBe(true);
        const pill = root!.querySelector('[data-zemlo-bar] [data-component="NAV-001"]');
        expect(pill?.textContent).toBe('Zemlo');

        const sinks = container.querySelectorAll('input[data-zemlo-key-sink]');
        expect(sinks).toHaveLength(1);
        const sink = sinks[0] as HTMLInputElement;
        expect(sink.parentElement).toBe(root);
        expect(sink.getAttribute('aria-hidden')).toBe('true');
        expect(sink.tabIndex).toBe(-1);
        expect(sink.getAttribute('autocomplete')).toBe('off');
    });
});
