import { invokeCommand } from '../invoke';

export function invokeWindowIsForeground(): Promise<boolean> {
    return invokeCommand<boolean>('window_is_foreground');
}
