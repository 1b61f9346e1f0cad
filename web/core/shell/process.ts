import { invokeCommand } from '../invoke';

/** Resolves never on success: the program is replaced by its new start. */
export async function restartProcess(): Promise<void> {
    await invokeCommand('plugin:process|restart');
}

export async function exitProcess(code = 0): Promise<void> {
    await invokeCommand('plugin:process|exit', { code });
}
