import { invokeCommand } from '../invoke';

/** The clipboard's text; null when it holds no text. Rejects with the service's error text. */
export async function readClipboardText(): Promise<string | null> {
    const text = await invokeCommand<unknown>('plugin:clipboard-manager|read_text');
    return typeof text === 'string' ? text : null;
}

export async function writeClipboardText(text: string): Promise<void> {
    await invokeCommand('plugin:clipboard-manager|write_text', { text });
}
