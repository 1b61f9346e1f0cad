import { invokeCommand } from '../invoke';

export function invokeAuthLogout(): Promise<unknown> {
    return invokeCommand('auth_logout');
}
