import { renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../../test/fakeShell';
import { updateErrorMessage } from './updateErrors';
import {
        reportManualCheck,
    resetUpdaterState,
    runUpdateCheck,
    useUpdaterStore,
    type UpdaterPhase,
    type UpdaterState,
} from './updaterStore';
import { CHECK_EVERY_MS, FIRST_CHECK_MS, useUpdater } from './useUpdater';

let shell: FakeShell;
let phases: UpdaterPhase[];
let stopWatching: () => void;

const offer = (version: string) => ({
    version,
    currentVersion: '1.0.0',
    date: null,
    body: null,
});

function releaseServer(initial: ReturnType<typeof offer> | null) {
    const server = { offered: initial, downloads: 0, installs: 0 };
    shell.answer('plugin:app|version', '1.0.0');
    shell.handle('plugin:updater|check', () => server.offered);
    shell.handle('plugin:updater|download', () => {
        server.downloads += 1;
        return { size: 1024 };
    });
    shell.handle('plugin:updater|install', () => {
        server.installs += 1;
        return null;
    });
    return server;
}

beforeEach(() => {
    shell = installFakeShell();
    resetUpdaterState();
    phases = [];
    stopWatching = useUpdaterStore.subscribe((state, previous) => {
        if (state.phase !== previous.phase) phases.push(state.phase);
    });
});

afterEach(() => {
    stopWatching();
    shell.uninstall();
    vi.useRealTimers();
});

describe('runUpdateCheck', () => {
    it('downloads, installs and ends ready with the new version', async () => {
        const server = releaseServer(offer('1.2.0'));
        const state = await runUpdateCheck({ silent: true });
        expect(phases).toEqual(['checking', 'downloading', 'installing', 'ready']);
        expect(state).toEqual({
            phase: 'ready',
            currentVersion: '1.0.0',
            availableVersion: '1.2.0',
            message: '新版本 1.2.0 已就绪，重启后生效',
        });
        expect(server).toMatchObject({ downloads: 1, installs: 1 });
    });

    it('does not fetch and install again the update that already waits for a restart', async () => {
        const server = releaseServer(offer('1.2.0'));
        await runUpdateCheck({ silent: true });
        // the running program is still 1.0.0, so the server keeps offering 1.2.0
        const again = await runUpdateCheck({ silent: true });
        expect(again).toMatchObject({ phase: 'ready', availableVersion: '1.2.0' });
        expect(server).toMatchObject({ downloads: 1, installs: 1 });

        server.offered = offer('1.3.0');
        await runUpdateCheck({ silent: true });
        expect(server).toMatchObject({ downloads: 2, installs: 2 });
    });

    it('a failed download is fetched again on the next check', async () => {
        const server = releaseServer(offer('1.2.0'));
        shell.reject('plugin:updater|download', 'network error: connection reset');
        expect((await runUpdateCheck({ silent: true })).phase).toBe('error');
        shell.handle('plugin:updater|download', () => {
            server.downloads += 1;
            return { size: 1024 };
        });
        expect((await runUpdateCheck({ silent: true })).phase).toBe('ready');
        expect(server).toMatchObject({ downloads: 1, installs: 1 });
    });

    it.each([
        [true, null],
        [false, '已是最新版本'],
    ])('with nothing newer (silent %s) the message is %s', async (silent, message) => {
        releaseServer(null);
        useUpdaterStore.setState({ availableVersion: '0.9.0' });
        expect(await runUpdateCheck({ silent })).toEqual({
            phase: 'up_to_date',
            currentVersion: '1.0.0',
            availableVersion: null,
            message,
        });
    });

    it('reads an unknown running version as 未知', async () => {
        shell.answer('plugin:updater|check', null);
        expect((await runUpdateCheck({ silent: true })).currentVersion).toBe('未知');
    });

    it('turns a failure into its message and keeps the earlier available version', async () => {
        releaseServer(offer('1.2.0'));
        shell.reject('plugin:updater|install', 'signature verification failed');
        useUpdaterStore.setState({ availableVersion: '1.1.0' });
        expect(await runUpdateCheck({ silent: false })).toEqual({
            phase: 'error',
            currentVersion: '1.0.0',
            availableVersion: '1.1.0',
            message: '更新包校验失败，已取消安装',
        });
    });

    it('a manual check during a silent one shares its result', async () => {
        let answer: (value: unknown) => void = () => undefined;
        shell.answer('plugin:app|version', '1.0.0');
        shell.handle('plugin:updater|check', () => new Promise((resolve) => (answer = resolve)));
        const silent = runUpdateCheck({ silent: true });
        const manual = runUpdateCheck({ silent: false });
        await vi.waitFor(() => expect(shell.commands()).toContain('plugin:updater|check'));
        answer(null);
        const [a, b] = await Promise.all([silent, manual]);
        expect(b).toBe(a);
        expect(b).toMatchObject({ phase: 'up_to_date', message: null });
        expect(shell.commands().filter((c) => c === 'plugin:updater|check')).toHaveLength(1);

        const toasts: string[] = [];
        reportManualCheck(b, (text) => toasts.push(text));
        expect(toasts).toEqual(['已是最新版本']);
    });

    it('outside the desktop shell asks nothing and reports up to date', async () => {
        shell.uninstall();
        expect(await runUpdateCheck({ silent: true })).toMatchObject({
            phase: 'up_to_date',
            message: null,
        });
        expect(shell.calls).toEqual([]);
    });
});

describe('updateErrorMessage', () => {
    it.each([
        ['Network unreachable', '网络开小差了，稍后再试'],
        ['fetch failed', '网络开小差了，稍后再试'],
        ['operation timed out', '网络开小差了，稍后再试'],
        ['signature mismatch', '更新包校验失败，已取消安装'],
        ['connection lost while checking the signature', '网络开小差了，稍后再试'],
        ['HTTP status 404 for the manifest', '更新服务器暂时不可用，请稍后再试'],
        ['HTTP 403', '更新服务器暂时不可用，请稍后再试'],
        ['endpoint is a placeholder', '更新地址尚未配置，请联系内测管理员'],
        ['disk full', '更新失败，请稍后再试'],
    ])('%s', (text, message) => {
        expect(updateErrorMessage(text)).toBe(message);
    });

    it('reads the message of an error object', () => {
        expect(updateErrorMessage(new Error('Signature invalid'))).toBe('更新包校验失败，已取消安装');
    });
});

describe('reporting a manual check', () => {
    const state = (patch: Partial<UpdaterState>): UpdaterState => ({
        phase: 'idle',
        currentVersion: '1.0.0',
        availableVersion: null,
        message: null,
        ...patch,
    });

    it.each([
        [state({ phase: 'up_to_date', message: '已是最新版本' }), '已是最新版本'],
        [state({ phase: 'idle' }), '已是最新版本'],
        [state({ phase: 'error', message: '网络开小差了，稍后再试' }), '网络开小差了，稍后再试'],
        [state({ phase: 'error' }), '检查更新失败'],
        [state({ phase: 'checking' }), '正在检查更新…'],
    ])('%# shows %s', (final, text) => {
        const toasts: string[] = [];
        reportManualCheck(final, (t) => toasts.push(t));
        expect(toasts).toEqual([text]);
    });

    it('a ready update asks the root for the banner instead', () => {
        const seen = vi.fn();
        window.addEventListener('zemlo-update-ready', seen);
        const toasts: string[] = [];
        reportManualCheck(state({ phase: 'ready', availableVersion: '1.2.0' }), (t) => toasts.push(t));
        expect(toasts).toEqual([]);
        expect((seen.mock.calls[0]![0] as CustomEvent).detail).toEqual({ version: '1.2.0' });
        window.removeEventListener('zemlo-update-ready', seen);
    });

});

describe('useUpdater', () => {
    it('checks silently 20 s after mount and then every 8 hours', async () => {
        vi.useFakeTimers();
        releaseServer(null);
        const onReady = vi.fn();
        const onError = vi.fn();
        const { unmount } = renderHook(() => useUpdater({ onReady, onError }));
        const checks = () => shell.commands().filter((c) => c === 'plugin:updater|check').length;

        await vi.advanceTimersByTimeAsync(FIRST_CHECK_MS - 1);
        expect(checks()).toBe(0);
        await vi.advanceTimersByTimeAsync(1);
        expect(checks()).toBe(1);

        shell.reject('plugin:updater|check', 'error sending request: connection refused');
        await vi.advanceTimersByTimeAsync(CHECK_EVERY_MS);
        expect(checks()).toBe(2);
        expect(onError).toHaveBeenCalledWith(
            expect.objectContaining({ phase: 'error', message: '网络开小差了，稍后再试' }),
        );

        releaseServer(offer('2.0.0'));
        await vi.advanceTimersByTimeAsync(CHECK_EVERY_MS);
        expect(onReady).toHaveBeenCalledWith(expect.objectContaining({ availableVersion: '2.0.0' }));

        unmount();
        await vi.advanceTimersByTimeAsync(CHECK_EVERY_MS * 2);
        expect(checks()).toBe(3);
    });
});
