import { invokeCommand } from '../invoke';
import type { AuthUser } from './types';

export function invokeAuthVerifyEmailCode(
    verificationId: string,
    code: string,
    email: string,
): Promise<AuthUser> {
    return invokeCommand<AuthUser>('auth_verify_email_code', { verificationId, code, email });
}
