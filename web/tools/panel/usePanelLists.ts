import { useMemo, useState } from 'react';
import { getLoadedCatalog } from '../../core/catalog/catalogService';
import { useCatalogStore } from '../../core/catalog/catalogStore';
import {
    findTool,
    groupsOf,
    isReady,
    searchTools,
    toolCategories,
    toolsOfGroup,
    type ToolCategory,
    type ToolGroup,
} from '../registry';
import type { WebCatalog } from '../../core/catalog/types';
import {
    localItem,
    readWebToolsSection,
    searchWebItems,
    type PanelItem,
    type WebToolsSection,
} from './panelItems';

const LOCAL_FIRST_CATEGORY = 'calc';

const sections = new WeakMap<WebCatalog, WebToolsSection | null>();

function sectionOf(catalog: WebCatalog | null): WebToolsSection | null {
    if (catalog === null) return null;
    if (!sections.has(catalog)) sections.set(catalog, readWebToolsSection(catalog));
    return sections.get(catalog) ?? null;
}

export interface PanelLists {
    categories: readonly ToolCategory[];
    groups: readonly ToolGroup[];
    category: string;
    group: string;
    chooseCategory(id: string): void;
    chooseGroup(id: string): void;
    /** The search results while searching, else the items of the selected group. */
    visible: PanelItem[];
    searching: boolean;
    /** Without the web section only local ready tools count as favourites on screen. */
    shownFavorites(stored: readonly string[]): string[];
}

/** Categories, groups and items of the local registry or of the catalogue's tools section. */
export function usePanelLists(search: string): PanelLists {
    // A new catalogue shows in these two fields; each draw then reads the one in use.
    useCatalogStore((s) => s.catalogVersion);
    useCatalogStore((s) => s.categoriesSource);
    const section = sectionOf(getLoadedCatalog());

    const categories = section ? section.categories : toolCategories;
    const groupsIn = (category: string): readonly ToolGroup[] =>
        section ? section.groups.filter((group) => group.l1 === category) : groupsOf(category);

    const [chosenCategory, setChosenCategory] = useState(() =>
        section ? (section.categories[0]?.id ?? '') : LOCAL_FIRST_CATEGORY,
    );
    const [chosenGroup, setChosenGroup] = useState(() => groupsIn(chosenCategory)[0]?.id ?? '');

    // A category the section no longer has gives way to its first; a group outside the
    // category to the category's first.
    const category = categories.some((c) => c.id === chosenCategory) ? chosenCategory : (categories[0]?.id ?? '');
    const groups = groupsIn(category);
    const group = groups.some((g) => g.id === chosenGroup) ? chosenGroup : (groups[0]?.id ?? '');
    if (category !== chosenCategory) setChosenCategory(category);
    if (group !== chosenGroup) setChosenGroup(group);

    const query = search.trim();
    const searching = query !== '';
    const visible = useMemo(() => {
        if (searching) {
            return section ? searchWebItems(section.items, query) : searchTools(query).map(localItem);
        }
        return section ? section.items.filter((item) => item.l2 === group) : toolsOfGroup(group).map(localItem);
    }, [section, searching, query, group]);

    return {
        categories,
        groups,
        category,
        group,
        chooseCategory(id) {
            setChosenCategory(id);
            setChosenGroup(groupsIn(id)[0]?.id ?? '');
        },
        chooseGroup: setChosenGroup,
        visible,
        searching,
        shownFavorites(stored) {
            if (section) return [...stored];
            return stored.filter((id) => {
                const tool = findTool(id);
                return tool !== undefined && isReady(tool);
            });
        },
    };
}
