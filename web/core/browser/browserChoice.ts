import { invokeListInstalledBrowsers } from '../commands/listInstalledBrowsers';
import type { InstalledBrowser } from '../commands/types';
import { isRecord, readText, storageOwner, writeText } from '../storage';

export type BrowserChoice = 'system' | string;

export interface BrowserApp {
    id: string;
    label: string;
    appName: string;
}

export const browserApps: readonly BrowserApp[] = [
    { id: 'chrome', label: 'Chrome', appName: 'Google Chrome' },
    { id: 'safari', label: 'Safari', appName: 'Safari' },
    { id: 'firefox', label: 'Firefox', appName: 'Firefox' },
    { id: 'edge', label: 'Edge', appName: 'Microsoft Edge' },
];

const WINDOWS_BROWSERS = ['chrome', 'firefox', 'edge'];

const choiceKey = (uid: string | null | undefined) => `zemlo.ui.browser.${storageOwner(uid)}`;

export function readBrowserChoice(uid: string | null | undefined): BrowserChoice {
    const stored = readText(choiceKey(uid))?.trim() ?? '';
    return stored === '' ? 'system' : stored;
}

export function writeBrowserChoice(uid: string | null | undefined, choice: BrowserChoice): void {
    writeText(choiceKey(uid), choice);
}

/** The browsers the native lookup found; a failure or an odd answer counts as none. */
export async function loadInstalledBrowsers(): Promise<InstalledBrowser[]> {
    try {
        const answer: unknown = await invokeListInstalledBrowsers();
        if (!Array.isArray(answer)) return [];
        return answer.filter(
            (row): row is InstalledBrowser =>
                isRecord(row) && typeof row.id === 'string' && typeof row.app === 'string',
        );
    } catch {
        return [];
    }
}

export function isWindowsAgent(userAgent: string = navigator.userAgent): boolean {
    return /Windows/.test(userAgent);
}

/** The choices to offer; null when there is nothing to choose (Windows without a known browser). */
export function browserChoices(
    installedIds: readonly string[],
    userAgent: string = navigator.userAgent,
): BrowserChoice[] | null {
    if (!isWindowsAgent(userAgent)) return ['system', ...browserApps.map((app) => app.id)];
    const found = WINDOWS_BROWSERS.filter((id) => installedIds.includes(id));
    return found.length === 0 ? null : ['system', ...found];
}

export function browserLabel(id: BrowserChoice, installedIds: readonly string[]): string {
    if (id === 'system') return '系统默认';
    const label = browserApps.find((app) => app.id === id)?.label ?? id;
    return installedIds.includes(id) ? label : `${label}（未安装）`;
}

/** The stored choice when it can still be used, else "system". */
export function usableChoice(
    choice: BrowserChoice,
    installedIds: readonly string[],
): BrowserChoice {
    return choice === 'system' || installedIds.includes(choice) ? choice : 'system';
}
