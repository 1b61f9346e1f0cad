import { invokeCommand } from '../invoke';

export function invokeWindowClearFloatGuard(): Promise<unknown> {
    return invokeCommand('window_clear_float_guard');
}
