import { invokeCommand } from '../invoke';
import type { SendEmailCodeResult } from './types';

/** The caller trims the address. */
export function invokeAuthSendEmailCode(email: string): Promise<SendEmailCodeResult> {
    return invokeCommand<SendEmailCodeResult>('auth_send_email_code', { email });
}
