import { invokeCommand } from '../invoke';

export function invokeSettingsPing(): Promise<unknown> {
    return invokeCommand('settings_ping');
}
