import { invokeCommand } from '../invoke';

export async function isAutostartEnabled(): Promise<boolean> {
    return (await invokeCommand<boolean>('plugin:autostart|is_enabled')) === true;
}

export async function enableAutostart(): Promise<void> {
    await invokeCommand('plugin:autostart|enable');
}

export async function disableAutostart(): Promise<void> {
    await invokeCommand('plugin:autostart|disable');
}
