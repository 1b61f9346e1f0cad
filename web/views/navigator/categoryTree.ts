import type { WebsiteCategoryItem } from '../../core/commands/types';
import type { WebsiteSearchItem } from '../../core/commands/websiteTypes';

export interface NavFunction {
    node: WebsiteCategoryItem;
    directions: WebsiteCategoryItem[];
}

export interface SiteGroup {
    id: string;
    name: string;
    sortKey: number;
    sites: WebsiteSearchItem[];
}

export const OTHER_GROUP_NAME = '其他';
export const OTHER_SORT_KEY = 9999;

const bySortThenId = (a: WebsiteCategoryItem, b: WebsiteCategoryItem) =>
    (a.sortOrder ?? 0) - (b.sortOrder ?? 0) || a.id.localeCompare(b.id);

function childrenOf(nodes: readonly WebsiteCategoryItem[], parentId: string, level: number) {
    return nodes.filter((n) => n.level === level && n.parentId === parentId).sort(bySortThenId);
}

/**
 * The functions (level 1) with their directions (level 2). The built-in `svc-` seed serves
 * only while no real service function exists.
 */
export function buildFunctions(nodes: readonly WebsiteCategoryItem[]): NavFunction[] {
    const services = nodes.filter((n) => n.level === 1 && n.type === 'service');
    const real = services.filter((n) => !n.id.startsWith('svc-'));
    const roots =
        real.length > 0 ? real : nodes.filter((n) => n.level === 1 && n.id.startsWith('svc-'));
    return [...roots]
        .sort(bySortThenId)
        .map((node) => ({ node, directions: childrenOf(nodes, node.id, 2) }));
}

/** The level-3 groups of a direction, in order. */
export function groupsOf(
    nodes: readonly WebsiteCategoryItem[],
    directionId: string,
): WebsiteCategoryItem[] {
    return childrenOf(nodes, directionId, 3);
}

/**
 * The sites by group in the direction's order, empty groups left out; sites filed elsewhere
 * follow under "其他", one group per category value in the order they first occur.
 */
export function groupSites(
    sites: readonly WebsiteSearchItem[],
    groups: readonly WebsiteCategoryItem[],
): SiteGroup[] {
    const known = new Map<string, SiteGroup>(
        groups.map((g) => [g.id, { id: g.id, name: g.name, sortKey: g.sortOrder ?? 0, sites: [] }]),
    );
    const others = new Map<string, SiteGroup>();
    for (const site of sites) {
        const category = site.category ?? '';
        const group = known.get(category);
        if (group) {
            group.sites.push(site);
            continue;
        }
        let other = others.get(category);
        if (!other) {
            other = {
                id: category === '' ? 'ungrouped' : category,
                name: OTHER_GROUP_NAME,
                sortKey: OTHER_SORT_KEY,
                sites: [],
            };
            others.set(category, other);
        }
        other.sites.push(site);
    }
    return [...known.values(), ...others.values()].filter((g) => g.sites.length > 0);
}

/** Joins site lists in order, each site once (by id, by address when it has none). */
export function joinDistinct(
    lists: readonly (readonly WebsiteSearchItem[])[],
): WebsiteSearchItem[] {
    const seen = new Set<string>();
    const joined: WebsiteSearchItem[] = [];
    for (const list of lists) {
        for (const site of list) {
            const key = site.id ? `id:${site.id}` : `url:${site.url}`;
            if (seen.has(key)) continue;
            seen.add(key);
            joined.push(site);
        }
    }
    return joined;
}
