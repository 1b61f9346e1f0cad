import { invokeCommand } from '../invoke';

export async function invokeSpeakUrl(url: string, textHash?: string | null): Promise<unknown> {
    const trimmed = url.trim();
    if (trimmed === '') throw new Error('云端音频地址为空');
    const hash = textHash?.trim() ?? '';
    return invokeCommand('speak_url', { url: trimmed, textHash: hash === '' ? null : hash });
}
