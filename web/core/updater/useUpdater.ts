import { useEffect, useRef } from 'react';
import { isDesktopShell } from '../invoke';
import { appVersion } from '../shell/app';
import { runUpdateCheck, useUpdaterStore, type UpdaterState } from './updaterStore';

export const FIRST_CHECK_MS = 20_000;
export const CHECK_EVERY_MS = 28_800_000;

export interface UpdaterCallbacks {
    onReady?(state: UpdaterState): void;
    onError?(state: UpdaterState): void;
}

/** The page root's update flow: the state, the running version and the silent checks. */
export function useUpdater(callbacks: UpdaterCallbacks = {}): UpdaterState {
    const state = useUpdaterStore();
    const latest = useRef(callbacks);
    latest.current = callbacks;

    useEffect(() => {
        if (!isDesktopShell()) return;
        let live = true;
        appVersion().then(
            (version) => {
                if (live && useUpdaterStore.getState().currentVersion === '') {
                    useUpdaterStore.setState({ currentVersion: version });
                }
            },
            () => undefined,
        );
        return () => {
            live = false;
        };
    }, []);

    useEffect(() => {
        let live = true;
        const silentCheck = async () => {
            const result = await runUpdateCheck({ silent: true });
            if (!live) return;
            if (result.phase === 'ready') latest.current.onReady?.(result);
            else if (result.phase === 'error' && result.message) latest.current.onError?.(result);
        };
        let every: number | undefined;
        const first = window.setTimeout(() => {
            void silentCheck();
            every = window.setInterval(() => void silentCheck(), CHECK_EVERY_MS);
        }, FIRST_CHECK_MS);
        return () => {
            live = false;
            window.clearTimeout(first);
            window.clearInterval(every);
        };
    }, []);

    return state;
}
