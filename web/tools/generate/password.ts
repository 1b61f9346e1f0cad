import { fail, ok, type ToolResult } from '../kit/types';
import { cryptoSource, type Uint32Source } from './secureRandom';

export const PASSWORD_KINDS = [
    { key: 'upper', label: '大写', chars: 'ABCDEFGHIJKLMNOPQRSTUVWXYZ' },
    { key: 'lower', label: '小写', chars: 'abcdefghijklmnopqrstuvwxyz' },
    { key: 'digits', label: '数字', chars: '0123456789' },
    { key: 'symbols', label: '符号', chars: '!@#$%^&*()-_=+[]{}|;:,.<>?' },
] as const;

export type PasswordKind = (typeof PASSWORD_KINDS)[number]['key'];
export type PasswordKinds = Record<PasswordKind, boolean>;

export const DEFAULT_KINDS: PasswordKinds = { upper: true, lower: true, digits: true, symbols: false };
export const MIN_LENGTH = 8;
export const MAX_LENGTH = 64;

export function passwordLength(value: number): number {
    const whole = Math.floor(value);
    if (!Number.isFinite(whole)) return MIN_LENGTH;
    return Math.min(MAX_LENGTH, Math.max(MIN_LENGTH, whole));
}

export function generatePassword(
    kinds: PasswordKinds,
    length: number,
    source: Uint32Source = cryptoSource,
): ToolResult<{ password: string }> {
    const alphabet = PASSWORD_KINDS.filter((kind) => kinds[kind.key])
        .map((kind) => kind.chars)
        .join('');
    if (alphabet === '') return fail('请至少选择一类字符');
    let password = '';
    for (let i = passwordLength(length); i > 0; i--) password += alphabet[source() % alphabet.length];
    return ok({ password });
}

export const STRENGTH_LABELS = ['很弱', '较弱', '中等', '较强'] as const;

/** 0–3: kinds on − 1, +1 from 12 characters, +1 more from 20 (0 with no kind on). */
export function passwordStrength(kinds: PasswordKinds, length: number): number {
    const on = PASSWORD_KINDS.filter((kind) => kinds[kind.key]).length;
    if (on === 0) return 0;
    const len = passwordLength(length);
    const score = on - 1 + (len >= 12 ? 1 : 0) + (len >= 20 ? 1 : 0);
    return Math.min(3, score);
}
