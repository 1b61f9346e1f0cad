import { useMemo } from 'react';
import { useCatalogStore } from '../../../core/catalog/catalogStore';
import type { WebsiteCategoryItem } from '../../../core/commands/types';

export interface CategoryChoice {
    l1: string;
    l2: string;
    l3: string;
}

export const NO_CATEGORY: CategoryChoice = { l1: '', l2: '', l3: '' };

/** The three cascading lists of the category selects, for the current choice. */
export function useCategoryLists(choice: CategoryChoice) {
    const index = useCatalogStore((s) => s.categoryIndex);
    const nodes = useCatalogStore((s) => s.categoryNodes);
    return useMemo(() => {
        const children = (parent: string, level: number): WebsiteCategoryItem[] =>
            (index.childrenByParent.get(parent) ?? []).filter((node) => node.level === level);
        return {
            level1: children('', 1),
            level2: choice.l1 === '' ? [] : children(choice.l1, 2),
            level3: choice.l2 === '' ? [] : children(choice.l2, 3),
            hasAnyLevel3: nodes.some((node) => node.level === 3),
        };
    }, [index, nodes, choice.l1, choice.l2]);
}

/** Choosing a level clears the levels under it. */
export function chooseCategory(
    choice: CategoryChoice,
    level: 1 | 2 | 3,
    id: string,
): CategoryChoice {
    if (level === 1) return { l1: id, l2: '', l3: '' };
    if (level === 2) return { ...choice, l2: id, l3: '' };
    return { ...choice, l3: id };
}
