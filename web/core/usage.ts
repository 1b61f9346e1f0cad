import { invokeLogUserAction } from './commands/logUserAction';
import { currentUserId } from './session';

export const USAGE_DEDUP_MS = 2_000;

// Time of the last send per action and target, for the life of the page.
const lastSent = new Map<string, number>();

/** Logs a user action; the same action and target are sent at most once per 2 s. */
export function recordUsage(
    action: string,
    target?: string | null,
    metadata?: Record<string, unknown> | null,
): void {
    const uid = currentUserId();
    if (uid === null) return;
    const key = `${action}\u0000${target ?? ''}`;
    const now = Date.now();
    const previous = lastSent.get(key);
    if (previous !== undefined && now - previous < USAGE_DEDUP_MS) return;
    lastSent.set(key, now);
    invokeLogUserAction({ uid, action, target: target ?? null, metadata: metadata ?? {} }).catch(
        (error: unknown) => {
            console.warn('[logUserAction]', error);
        },
    );
}
