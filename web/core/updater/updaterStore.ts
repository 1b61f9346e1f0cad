import { create } from 'zustand';
import { isDesktopShell } from '../invoke';
import { appVersion } from '../shell/app';
import { restartProcess } from '../shell/process';
import { checkForUpdate, downloadUpdate, installUpdate } from '../shell/updater';
import { updateErrorMessage } from './updateErrors';

export type UpdaterPhase =
    | 'idle'
    | 'checking'
    | 'downloading'
    | 'installing'
    | 'ready'
    | 'up_to_date'
    | 'error';

export interface UpdaterState {
    phase: UpdaterPhase;
    currentVersion: string;
    availableVersion: string | null;
    message: string | null;
}

export const UPDATE_READY_EVENT = 'zemlo-update-ready';

export const useUpdaterStore = create<UpdaterState>()(() => ({
    phase: 'idle',
    currentVersion: '',
    availableVersion: null,
    message: null,
}));

const readyMessage = (version: string) => `新版本 ${version} 已就绪，重启后生效`;

function snapshot(): UpdaterState {
    const { phase, currentVersion, availableVersion, message } = useUpdaterStore.getState();
    return { phase, currentVersion, availableVersion, message };
}

let running: Promise<UpdaterState> | null = null;
// The version installed in place of the program and waiting for a restart. The running program
// still reports its old version, so the updater keeps offering this one; fetching and installing
// it again would only repeat the work (and the banner's promise) every eight hours.
let installedVersion: string | null = null;

async function check(silent: boolean): Promise<UpdaterState> {
    const previous = useUpdaterStore.getState().availableVersion;
    const current = await appVersion().catch(() => '未知');
    useUpdaterStore.setState({
        phase: 'checking',
        currentVersion: current,
        availableVersion: previous,
        message: null,
    });
    try {
        const offer = await checkForUpdate();
        if (!offer) {
            useUpdaterStore.setState({
                phase: 'up_to_date',
                availableVersion: null,
                message: silent ? null : '已是最新版本',
            });
            return snapshot();
        }
        if (offer.version !== installedVersion) {
            useUpdaterStore.setState({ phase: 'downloading', availableVersion: offer.version });
            await downloadUpdate();
            useUpdaterStore.setState({ phase: 'installing' });
            await installUpdate();
            installedVersion = offer.version;
        }
        useUpdaterStore.setState({
            phase: 'ready',
            availableVersion: offer.version,
            message: readyMessage(offer.version),
        });
    } catch (error) {
        useUpdaterStore.setState({
            phase: 'error',
            availableVersion: previous,
            message: updateErrorMessage(error),
        });
    }
    return snapshot();
}

/** One update check; a call while one runs shares that check's result. Never rejects. */
export function runUpdateCheck({ silent }: { silent: boolean }): Promise<UpdaterState> {
    if (!isDesktopShell()) {
        useUpdaterStore.setState({ phase: 'up_to_date', message: null });
        return Promise.resolve(snapshot());
    }
    if (running) return running;
    const started = check(silent).finally(() => {
        if (running === started) running = null;
    });
    running = started;
    return started;
}

export function runManualUpdateCheck(): Promise<UpdaterState> {
    return runUpdateCheck({ silent: false });
}

/** Shows what a manual check found: the banner for an installed update, else a toast. */
export function reportManualCheck(state: UpdaterState, toast: (text: string) => void): void {
    switch (state.phase) {
        case 'ready':
            if (state.availableVersion) {
                window.dispatchEvent(
                    new CustomEvent(UPDATE_READY_EVENT, {
                        detail: { version: state.availableVersion },
                    }),
                );
                return;
            }
            toast(state.message ?? '正在检查更新…');
            return;
        case 'up_to_date':
        case 'idle':
            toast(state.message ?? '已是最新版本');
            return;
        case 'error':
            toast(state.message ?? '检查更新失败');
            return;
        default:
            toast(state.message ?? '正在检查更新…');
    }
}

/** A manual check from a menu item, the tray or the application menu, with its report. */
export async function manualCheckWithReport(toast: (text: string) => void): Promise<void> {
    try {
        reportManualCheck(await runManualUpdateCheck(), toast);
    } catch {
        toast('检查更新失败');
    }
}

/** Restarts into the installed update; outside the desktop shell there is nothing to restart. */
export async function restartApp(): Promise<void> {
    if (!isDesktopShell()) return;
    await restartProcess();
}

/** Forgets the page-wide flow; for tests that start from a fresh page. */
export function resetUpdaterState(): void {
    running = null;
    installedVersion = null;
    useUpdaterStore.setState({
        phase: 'idle',
        currentVersion: '',
        availableVersion: null,
        message: null,
    });
}
