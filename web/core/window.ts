import { invokeCommand } from './invoke';

export const MAIN_WINDOW_LABEL = 'main';

// Shell window-service commands are named "plugin:window|<command>" and take the label of
// the window they act on; the page only ever acts on its own window.
function windowService(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
    return invokeCommand(`plugin:window|${command}`, { label: MAIN_WINDOW_LABEL, ...args });
}

export async function showOwnWindow(): Promise<void> {
    await windowService('show');
}
