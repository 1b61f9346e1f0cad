import { invokeCommand } from '../invoke';
import type { InstalledBrowser } from './types';

export function invokeListInstalledBrowsers(): Promise<InstalledBrowser[]> {
    return invokeCommand<InstalledBrowser[]>('list_installed_browsers');
}
