import { invokeCommand } from '../invoke';

export async function invokeSpeakCached(text: string): Promise<unknown> {
    const trimmed = text.trim();
    if (trimmed === '') throw new Error('朗读内容为空');
    return invokeCommand('speak_cached', { text: trimmed });
}
