import { invokeCommand } from '../invoke';

export interface UserAction {
    uid: string;
    action: string;
    target: string | null;
    metadata: Record<string, unknown>;
}

export function invokeLogUserAction(entry: UserAction): Promise<unknown> {
    return invokeCommand('log_user_action', { ...entry });
}
