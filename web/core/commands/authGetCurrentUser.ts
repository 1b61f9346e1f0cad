import { invokeCommand } from '../invoke';
import type { AuthUser } from './types';

export function invokeAuthGetCurrentUser(): Promise<AuthUser | null> {
    return invokeCommand<AuthUser | null>('auth_get_current_user');
}
