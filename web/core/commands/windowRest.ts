import { invokeCommand } from '../invoke';

export function invokeWindowRest(): Promise<unknown> {
    return invokeCommand('window_rest');
}
