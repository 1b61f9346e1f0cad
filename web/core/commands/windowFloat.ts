import { invokeCommand } from '../invoke';

export function invokeWindowFloat(): Promise<unknown> {
    return invokeCommand('window_float');
}
