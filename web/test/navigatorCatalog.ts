import { useCatalogStore } from '../core/catalog/catalogStore';
import { buildCatalogIndex, clearCatalogIndex } from '../core/catalog/catalogIndex';
import { buildCategoryIndex, pickerCategories } from '../core/catalog/categoryIndex';
import { flattenCatalog } from '../core/catalog/flatten';
import { defaultServiceCategories } from '../core/catalog/seed';
import type { WebCatalog } from '../core/catalog/types';
import type { WebsiteCategoryItem } from '../core/commands/types';

/** Two functions; the first has two directions, the second one; groups hold a few sites. */
export function navigatorCatalog(): WebCatalog {
    return {
        version: 'nav-test',
        updatedAt: '2026-01-01',
        categories: [
            {
                id: 'dev',
                label: '开发',
                sections: [
                    {
                        id: 'web',
                        label: '前端',
                        groups: [
                            {
                                id: 'ui',
                                label: '界面',
                                sites: [
                                    {
                                        id: 'figma',
                                        name: 'Figma',
                                        url: 'https://www.figma.com/',
                                        desc: '协作式界面设计工具，浏览器里就能用',
                                    },
                                    { id: 'sketch', name: 'Sketch', url: 'https://sketch.com/' },
                                ],
                            },
                            {
                                id: 'api',
                                label: '接口',
                                sites: [
                                    { id: 'postman', name: 'Postman', url: 'https://postman.com/' },
                                ],
                            },
                        ],
                    },
                    {
                        id: 'data',
                        label: '数据',
                        groups: [
                            {
                                id: 'db',
                                label: '数据库',
                                sites: [
                                    { id: 'dbeaver', name: 'DBeaver', url: 'https://dbeaver.io/' },
                                ],
                            },
                        ],
                    },
                ],
            },
            {
                id: 'design',
                label: '设计',
                sections: [
                    {
                        id: 'proto',
                        label: '原型',
                        groups: [
                            {
                                id: 'tools',
                                label: '工具',
                                sites: [{ id: 'axure', name: 'Axure', url: 'https://axure.com/' }],
                            },
                        ],
                    },
                ],
            },
        ],
    };
}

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
