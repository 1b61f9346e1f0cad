import { invokeCommand } from '../invoke';

export function invokeWindowReadyShow(): Promise<unknown> {
    return invokeCommand('window_ready_show');
}
