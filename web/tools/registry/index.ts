export type { ToolCategory, ToolDefinition, ToolGroup } from './types';
export { toolCategories, toolGroups } from './categories';
export { toolRegistry } from './tools';
export { catalogToolIds } from './catalogIds';
export { toolIcon, toolIcons } from './icons';
export { lazyTool, preloadTool, toolComponents, type ToolComponent } from './components';
export { findTool, groupsOf, isReady, localSlugFor, toolsOfGroup } from './lookups';
export { searchTools } from './search';
