import { invokeCommand } from '../invoke';

export function invokeStopSpeaking(): Promise<unknown> {
    return invokeCommand('stop_speaking');
}
