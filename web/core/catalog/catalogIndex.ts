import type { WebsiteCategoryItem } from '../commands/types';
import type { CatalogWebsite } from './types';

/** In-memory index of the loaded catalogue, for the navigator's local search. */
export interface CatalogIndex {
    websites: readonly CatalogWebsite[];
    nodeIds: ReadonlySet<string>;
    /** Level-3 node id → its parent's id. */
    parentOfL3: ReadonlyMap<string, string>;
}

let index: CatalogIndex = { websites: [], nodeIds: new Set(), parentOfL3: new Map() };

export function buildCatalogIndex(
    websites: readonly CatalogWebsite[],
    nodes: readonly WebsiteCategoryItem[],
): void {
    const parentOfL3 = new Map<string, string>();
    for (const item of nodes) {
        if (item.level === 3 && item.parentId !== null) parentOfL3.set(item.id, item.parentId);
    }
    index = { websites: [...websites], nodeIds: new Set(nodes.map((n) => n.id)), parentOfL3 };
}

export function clearCatalogIndex(): void {
    index = { websites: [], nodeIds: new Set(), parentOfL3: new Map() };
}

export function getCatalogIndex(): CatalogIndex {
    return index;
}
