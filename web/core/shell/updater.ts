import { invokeCommand } from '../invoke';

export interface UpdateOffer {
    version: string;
    currentVersion: string;
    date: string | null;
    body: string | null;
}

/** Null when no newer version is offered. */
export function checkForUpdate(): Promise<UpdateOffer | null> {
    return invokeCommand<UpdateOffer | null>('plugin:updater|check');
}

/** Downloads and verifies the offered package. */
export function downloadUpdate(): Promise<{ size: number }> {
    return invokeCommand<{ size: number }>('plugin:updater|download');
}

export async function installUpdate(): Promise<void> {
    await invokeCommand('plugin:updater|install');
}
