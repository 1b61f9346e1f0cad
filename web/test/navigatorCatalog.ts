import { useCatalogStore } from '../core/catalog/catalogStore';
import { buildCatalogIndex, clearCatalogIndex } from '../core/catalog/catalogIndex';
import { buildCategoryIndex, pickerCategories } from '../core/catalog/categoryIndex';
import { flattenCatalog } from '../core/catalog/flatten';
import { defaultServiceCategories } from '../core/catalog/seed';
import type { WebCatalog } from '../core/catalog/types';
import type { WebsiteCategoryItem } from '../core/commands/types';
import { navigatorCatalog } from './navigatorFixtures';

/** Puts nodes into the catalogue store as if loaded. */
export function applyNodes(nodes: WebsiteCategoryItem[]): void {
    useCatalogStore.setState({
        categoryNodes: nodes,
        categoryIndex: buildCategoryIndex(nodes),
        categories: pickerCategories(nodes),
        categoriesSource: 'catalog',
    });
}

/**
 * The catalogue's nodes in the store; with `index` its websites also answer searches locally,
 * without it every search goes to the native side.
 */
export function applyNavigatorCatalog(
    catalog: WebCatalog = navigatorCatalog(),
    { index = true }: { index?: boolean } = {},
): void {
    const { nodes, websites } = flattenCatalog(catalog);
    if (index) buildCatalogIndex(websites, nodes);
    else clearCatalogIndex();
    applyNodes(nodes);
}

/** Back to the built-in seed, no index, no bookmarks. */
export function resetCatalog(): void {
    clearCatalogIndex();
    applyNodes(defaultServiceCategories());
    useCatalogStore.setState({ categoriesSource: 'seed', bookmarks: [] });
}
