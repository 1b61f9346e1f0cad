import { toolRegistry } from './tools';
import type { ToolDefinition } from './types';

// The search runs on every keystroke, so each tool's lower-cased text is made once: for the
// registry in one array beside it, for other lists on first use.
const textOf = (tool: ToolDefinition) =>
    [tool.name, tool.description, tool.slug, ...tool.aliases].join('\n').toLowerCase();

let registryTexts: readonly string[] | null = null;
const otherTexts = new WeakMap<ToolDefinition, string>();

function cachedText(tool: ToolDefinition): string {
    let text = otherTexts.get(tool);
    if (text === undefined) {
        text = textOf(tool);
        otherTexts.set(tool, text);
    }
    return text;
}

/**
 * The tools whose name, description, slug or an alias contain the query, in list order;
 * the query is trimmed and compared lower-cased, and a blank one returns the list itself.
 */
export function searchTools(
    query: string,
    tools: readonly ToolDefinition[] = toolRegistry,
): readonly ToolDefinition[] {
    const needle = query.trim().toLowerCase();
    if (needle === '') return tools;
    if (tools === toolRegistry) {
        const texts = (registryTexts ??= toolRegistry.map(textOf));
        return toolRegistry.filter((_, i) => texts[i]!.includes(needle));
    }
    return tools.filter((tool) => cachedText(tool).includes(needle));
}
