import { invokeCommand } from '../invoke';

export interface StealFocusResult {
    isKeyWindow: boolean;
    webviewFirstResponder: boolean;
}

export function invokeWindowStealFocus(): Promise<StealFocusResult> {
    return invokeCommand<StealFocusResult>('window_steal_focus');
}
