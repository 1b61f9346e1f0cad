import { siteBaseUrl } from '../../core/config';
import type { WebCatalog } from '../../core/catalog/types';
import { localSlugFor, findTool, type ToolCategory, type ToolDefinition, type ToolGroup } from '../registry';

/** What the list shows, from a local tool or from a web tool of the catalogue. */
export interface PanelItem {
    id: string;
    slug: string;
    name: string;
    description: string;
    icon: string;
    l1: string;
    l2: string;
    href: string;
    localSlug: string | undefined;
}

export interface WebToolsSection {
    categories: ToolCategory[];
    groups: ToolGroup[];
    items: PanelItem[];
}

export function localItem(tool: ToolDefinition): PanelItem {
    return {
        id: tool.slug,
        slug: tool.slug,
        name: tool.name,
        description: tool.description,
        icon: tool.icon,
        l1: tool.category,
        l2: tool.l2,
        href: '',
        localSlug: tool.slug,
    };
}

const text = (value: unknown) => (typeof value === 'string' ? value : '');
const records = (value: unknown) =>
    (Array.isArray(value) ? value : []).filter(
        (entry): entry is Record<string, unknown> =>
            typeof entry === 'object' && entry !== null && typeof (entry as { id?: unknown }).id === 'string',
    );

function webItem(entry: Record<string, unknown>): PanelItem {
    const id = text(entry.id);
    const localSlug = localSlugFor(id);
    return {
        id,
        slug: id,
        name: text(entry.name),
        description: text(entry.desc),
        icon: localSlug ? findTool(localSlug)!.icon : 'LayoutGrid',
        l1: text(entry.l1),
        l2: text(entry.l2),
        href: text(entry.href),
        localSlug,
    };
}

/** The catalogue's tools section, when it has categories and tools; else nothing. */
export function readWebToolsSection(catalog: WebCatalog | null): WebToolsSection | null {
    const tools = catalog?.tools;
    if (!tools || !Array.isArray(tools.l1) || !Array.isArray(tools.items)) return null;
    const categories = records(tools.l1).map((c) => ({ id: text(c.id), label: text(c.label) }));
    const items = records(tools.items).map(webItem);
    if (categories.length === 0 || items.length === 0) return null;
    const groups = records(tools.l2).map((g) => ({ id: text(g.id), l1: text(g.l1), label: text(g.label) }));
    return { categories, groups, items };
}

/** Web items whose name, description, id or local slug contain the trimmed query. */
export function searchWebItems(items: readonly PanelItem[], query: string): PanelItem[] {
    const needle = query.trim().toLowerCase();
    return items.filter((item) =>
        [item.name, item.description, item.id, item.localSlug ?? ''].join('\n').toLowerCase().includes(needle),
    );
}

const WEB_ADDRESS = /^https?:\/\//i;

/** Where a web tool opens: absolute http(s) as is, anything else on the product's site. */
export function webAddressOf(href: string, base = siteBaseUrl()): string {
    if (WEB_ADDRESS.test(href)) return href;
    if (href === '') return base;
    return `${base}${href.startsWith('/') ? '' : '/'}${href}`;
}
