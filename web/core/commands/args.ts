import { currentUserId, requireUserId } from '../session';

/**
 * The uid of a read that answers signed-out callers without a call: the passed uid when the
 * caller passed one at all (null included), else the signed-in user. Null when blank.
 */
export function readerUid(passed: string | null | undefined): string | null {
    const uid = passed === undefined ? currentUserId() : passed;
    return uid === null || uid.trim() === '' ? null : uid;
}

/** The uid of a write: the passed one, else the signed-in user; throws "请先登录" when neither. */
export function writerUid(passed: string | null | undefined): string {
    return passed ?? requireUserId();
}

/** Copies the keys the caller gave (a null included) in the order listed. */
export function givenFields<T extends object>(
    source: T,
    keys: readonly (keyof T & string)[],
): Record<string, unknown> {
    const out: Record<string, unknown> = {};
    for (const key of keys) {
        if (source[key] !== undefined) out[key] = source[key];
    }
    return out;
}
