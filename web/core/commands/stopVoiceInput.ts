import { invokeCommand } from '../invoke';

/** Stops the recording and resolves with the recognised sentence (possibly empty). */
export function invokeStopVoiceInput(): Promise<string> {
    return invokeCommand<string>('stop_voice_input');
}
