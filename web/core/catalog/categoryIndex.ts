import type { CategoryType, WebsiteCategoryItem } from '../commands/types';
import { isRecord } from '../storage';

export interface CategoryIndex {
    byId: ReadonlyMap<string, WebsiteCategoryItem>;
    /** Parent id ("" for level-1 nodes and nodes without a parent) → sorted children. */
    childrenByParent: ReadonlyMap<string, WebsiteCategoryItem[]>;
    ancestorsByL3: ReadonlyMap<
        string,
        { l2: WebsiteCategoryItem | null; l1: WebsiteCategoryItem | null }
    >;
}

const bySortThenLocaleId = (a: WebsiteCategoryItem, b: WebsiteCategoryItem) =>
    (a.sortOrder ?? 0) - (b.sortOrder ?? 0) || a.id.localeCompare(b.id);

export function buildCategoryIndex(nodes: readonly WebsiteCategoryItem[]): CategoryIndex {
    const byId = new Map<string, WebsiteCategoryItem>();
    const childrenByParent = new Map<string, WebsiteCategoryItem[]>();
    for (const item of nodes) {
        byId.set(item.id, item);
        const parent = item.level === 1 || !item.parentId ? '' : item.parentId;
        const siblings = childrenByParent.get(parent);
        if (siblings) siblings.push(item);
        else childrenByParent.set(parent, [item]);
    }
    for (const siblings of childrenByParent.values()) siblings.sort(bySortThenLocaleId);
    const ancestorsByL3 = new Map<
        string,
        { l2: WebsiteCategoryItem | null; l1: WebsiteCategoryItem | null }
    >();
    for (const item of nodes) {
        if (item.level !== 3) continue;
        const l2 = (item.parentId && byId.get(item.parentId)) || null;
        const l1 = (l2?.parentId && byId.get(l2.parentId)) || null;
        ancestorsByL3.set(item.id, { l2, l1 });
    }
    return { byId, childrenByParent, ancestorsByL3 };
}

function coerceType(type: unknown): CategoryType {
    return type === 'service' || type === 'infrastructure' ? type : 'professional';
}

/** The pickers' list: only level-3 nodes once the tree has levels, sorted by order then id. */
export function pickerCategories(nodes: readonly WebsiteCategoryItem[]): WebsiteCategoryItem[] {
    const leveled = nodes.some((item) => (item.level ?? 0) > 0);
    return nodes
        .filter((item) => !leveled || item.level === 3)
        .map((item) => ({
            ...item,
            type: coerceType(item.type),
            icon: item.icon ?? '',
            sortOrder: item.sortOrder ?? 0,
        }))
        .sort((a, b) => a.sortOrder - b.sortOrder || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
}

function asText(value: unknown): string {
    return typeof value === 'string' ? value : value == null ? '' : String(value);
}

function asNumber(value: unknown): number {
    const number = typeof value === 'number' ? value : Number(value);
    return Number.isFinite(number) ? number : 0;
}

function asOptionalText(value: unknown): string | null {
    return typeof value === 'string' ? value : null;
}

/** A node as stored or as the cloud sent it, made safe to use. */
export function normaliseCategoryNode(raw: unknown): WebsiteCategoryItem | null {
    if (!isRecord(raw)) return null;
    const id = asText(raw.id);
    if (id === '') return null;
    return {
        id,
        name: asText(raw.name),
        icon: asText(raw.icon),
        sortOrder: asNumber(raw.sortOrder),
        type: coerceType(raw.type),
        parentId: asOptionalText(raw.parentId),
        level: asNumber(raw.level),
        slug: asOptionalText(raw.slug),
    };
}

export function normaliseCategoryNodes(raw: readonly unknown[]): WebsiteCategoryItem[] {
    return raw.map(normaliseCategoryNode).filter((n): n is WebsiteCategoryItem => n !== null);
}
