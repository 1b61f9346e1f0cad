import { isTempId } from './ids';
import type { Tombstones, WorkRecord } from './types';

function timeOf(record: WorkRecord): number {
    const time = typeof record.updatedAt === 'string' ? Date.parse(record.updatedAt) : NaN;
    return Number.isNaN(time) ? 0 : time;
}

/**
 * Merges a server list into the local one. Local order is kept and new server items follow;
 * deleted records and records with queued writes keep their local state; otherwise the
 * server's copy wins unless the local one is newer.
 */
export function mergeServerItems<T extends WorkRecord>(
    local: readonly T[],
    server: readonly T[],
    queuedIds: ReadonlySet<string>,
    tombstones: Tombstones,
): T[] {
    const merged = [...local];
    const position = new Map<string, number>();
    merged.forEach((item, index) => position.set(item.id, index));
    for (const item of server) {
        if (Object.hasOwn(tombstones, item.id) || queuedIds.has(item.id)) continue;
        const at = position.get(item.id);
        if (at === undefined) {
            position.set(item.id, merged.length);
            merged.push(item);
        } else if (timeOf(item) >= timeOf(merged[at]!)) {
            merged[at] = item;
        }
    }
    return merged;
}

/**
 * Merges a fresh first page of memos: besides `mergeServerItems`, a memo that was on the
 * previous first page and is missing now was deleted elsewhere and goes, unless it is pending.
 */
export function mergeMemoFirstPage<T extends WorkRecord>(
    local: readonly T[],
    firstPage: readonly T[],
    previousFirstPageIds: readonly string[],
    queuedIds: ReadonlySet<string>,
    tombstones: Tombstones,
): T[] {
    const onPage = new Set(firstPage.map((item) => item.id));
    const wasOnPage = new Set(previousFirstPageIds);
    const kept = local.filter((item) => {
        if (isTempId(item.id) || queuedIds.has(item.id)) return true;
        if (Object.hasOwn(tombstones, item.id)) return false;
        return !(wasOnPage.has(item.id) && !onPage.has(item.id));
    });
    return mergeServerItems(kept, firstPage, queuedIds, tombstones);
}
