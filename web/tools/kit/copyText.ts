import { writeClipboardText } from '../../core/shell/clipboard';

export const COPIED = '已复制';
export const COPY_FAILED = '复制失败';

/**
 * Copies through the shell's clipboard and resolves to the text for the status line; an empty
 * text copies nothing and resolves to an empty text. Never rejects.
 */
export async function copyText(text: string): Promise<string> {
    if (text === '') return '';
    try {
        await writeClipboardText(text);
        return COPIED;
    } catch {
        return COPY_FAILED;
    }
}
