import { catalogToolIds } from './catalogIds';
import { toolGroups } from './categories';
import { toolComponents } from './components';
import { toolRegistry } from './tools';
import type { ToolDefinition, ToolGroup } from './types';

const READY = 'ready';

const bySlug = new Map(toolRegistry.map((tool) => [tool.slug, tool]));

export function findTool(slug: string): ToolDefinition | undefined {
    return bySlug.get(slug);
}

export function isReady(tool: ToolDefinition): boolean {
    return tool.status === READY;
}

export function groupsOf(categoryId: string): ToolGroup[] {
    return toolGroups.filter((group) => group.l1 === categoryId);
}

export function toolsOfGroup(groupId: string): ToolDefinition[] {
    return toolRegistry.filter((tool) => tool.l2 === groupId && isReady(tool));
}

/** The local slug for a web catalogue tool id, when that tool is ready and can be drawn. */
export function localSlugFor(catalogId: string): string | undefined {
    const slug = catalogToolIds.get(catalogId);
    if (slug === undefined) return undefined;
    const tool = findTool(slug);
    if (!tool || !isReady(tool) || !Object.hasOwn(toolComponents, slug)) return undefined;
    return slug;
}
