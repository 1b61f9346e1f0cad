import type { WebsiteCategoryItem } from '../commands/types';
import type { CatalogWebsite, WebCatalog } from './types';

// Only the top level of a catalogue is validated, so everything below is read defensively:
// a malformed branch yields nothing instead of breaking the whole tree.
function list(value: unknown): Record<string, unknown>[] {
    return Array.isArray(value)
        ? value.filter((item): item is Record<string, unknown> => {
              return typeof item === 'object' && item !== null && !Array.isArray(item);
          })
        : [];
}

function text(value: unknown): string {
    return typeof value === 'string' ? value : typeof value === 'number' ? String(value) : '';
}

function node(
    id: string,
    name: string,
    icon: string,
    level: number,
    parentId: string | null,
    slug: string,
    sortOrder: number,
): WebsiteCategoryItem {
    return { id, name, icon, sortOrder, type: 'service', parentId, level, slug };
}

/** Category nodes (depth first) and the flat website list of a catalogue. */
export function flattenCatalog(catalog: WebCatalog): {
    nodes: WebsiteCategoryItem[];
    websites: CatalogWebsite[];
} {
    const nodes: WebsiteCategoryItem[] = [];
    const websites: CatalogWebsite[] = [];
    list(catalog.categories).forEach((category, ci) => {
        const l1 = text(category.id);
        nodes.push(node(l1, text(category.label), text(category.icon), 1, null, l1, (ci + 1) * 10));
        list(category.sections).forEach((section, si) => {
            const sectionId = text(section.id);
            const l2 = `${l1}__${sectionId}`;
            nodes.push(node(l2, text(section.label), '', 2, l1, sectionId, (si + 1) * 10));
            list(section.groups).forEach((group, gi) => {
                const groupId = text(group.id);
                const l3 = `${l2}__${groupId}`;
                nodes.push(node(l3, text(group.label), '', 3, l2, groupId, (gi + 1) * 10));
                for (const site of list(group.sites)) {
                    websites.push({
                        id: text(site.id),
                        name: text(site.name),
                        url: text(site.url),
                        icon: text(site.icon),
                        description: text(site.desc),
                        categoryId: l3,
                        occupations: [],
                    });
                }
            });
        });
    });
    return { nodes, websites };
}
