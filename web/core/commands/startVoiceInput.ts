import { invokeCommand } from '../invoke';

/** Opens the microphone; resolves once recording has begun. */
export function invokeStartVoiceInput(): Promise<void> {
    return invokeCommand<null>('start_voice_input').then(() => undefined);
}
