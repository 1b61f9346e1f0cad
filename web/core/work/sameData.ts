import type { WorkData } from './types';

/** Whether two values read from or bound for storage hold the same content. */
function sameValue(a: unknown, b: unknown): boolean {
    if (Object.is(a, b)) return true;
    if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
    if (Array.isArray(a) !== Array.isArray(b)) return false;
    if (Array.isArray(a)) {
        const other = b as unknown[];
        return a.length === other.length && a.every((item, i) => sameValue(item, other[i]));
    }
    const left = a as Record<string, unknown>;
    const right = b as Record<string, unknown>;
    const keys = Object.keys(left);
    return (
        keys.length === Object.keys(right).length &&
        keys.every((key) => Object.hasOwn(right, key) && sameValue(left[key], right[key]))
    );
}

/**
 * `next` with every part whose content equals the held one's replaced by the held one, so
 * a view drawing that part is not drawn again for a copy of what it shows.
 */
export function sharedWith(held: WorkData, next: WorkData): WorkData {
    const shared = { ...next };
    for (const key of Object.keys(next) as (keyof WorkData)[]) {
        if (sameValue(held[key], next[key])) (shared as Record<string, unknown>)[key] = held[key];
    }
    return shared;
}
