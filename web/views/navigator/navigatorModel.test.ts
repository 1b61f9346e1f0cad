import { describe, expect, it } from 'vitest';
import type { WebsiteCategoryItem } from '../../core/commands/types';
import { defaultServiceCategories } from '../../core/catalog/seed';
import { searchItem } from '../../test/navigatorFixtures';
import { buildFunctions, groupSites, groupsOf, joinDistinct } from './categoryTree';
import { siteColor, siteInitial } from './siteLook';

describe('siteColor', () => {
    // Expected values from the hash done with arbitrary-precision integers, wrapped to 32 bits.
    it.each([
        ['https://figma.com/', '', '#A259FF'], // hash 1299223155
        ['https://www.notion.so/', '', '#0052CC'], // hash -1014702720
        ['https://github.com/', '', '#172B4D'], // hash -312307766
        ['  HTTPS://GitHub.com/ ', '', '#172B4D'],
        ['', '设计', '#A259FF'],
        [null, 'a', '#5E6AD2'],
        ['', '', '#F06A6A'], // the key "site"
        [undefined, null, '#F06A6A'],
        ['   ', 'ignored', '#F06A6A'],
    ])('siteColor(%j, %j) → %s', (key, fallback, color) => {
        expect(siteColor(key, fallback)).toBe(color);
    });
});

describe('siteInitial', () => {
    it.each([
        ['figma', 'F'],
        ['  éclair', 'É'],
        ['设计', '设'],
        ['😀 smile', '😀'],
        ['123', '1'],
        ['', '?'],
        ['   ', '?'],
        [null, '?'],
    ])('%j → %j', (name, initial) => {
        expect(siteInitial(name)).toBe(initial);
    });
});

const node = (
    id: string,
    level: number,
    parentId: string | null,
    sortOrder = 0,
    type: WebsiteCategoryItem['type'] = 'service',
): WebsiteCategoryItem => ({
    id,
    name: id.toUpperCase(),
    icon: '',
    sortOrder,
    type,
    parentId,
    level,
    slug: null,
});

const site = (id: string | null, category: string | null, url?: string) =>
    searchItem(id, id ?? '', category, url);

describe('the category tree', () => {
    it('takes real service functions in order, with their directions', () => {
        const nodes = [
            ...defaultServiceCategories(),
            node('design', 1, null, 20),
            node('dev', 1, null, 10),
            node('alpha', 1, null, 10),
            node('pro', 1, null, 0, 'professional'),
            node('dev__b', 2, 'dev', 20),
            node('dev__a', 2, 'dev', 20),
            node('dev__c', 2, 'dev', 5),
        ];
        const fns = buildFunctions(nodes);
        expect(fns.map((f) => f.node.id)).toEqual(['alpha', 'dev', 'design']);
        expect(fns[1]!.directions.map((d) => d.id)).toEqual(['dev__c', 'dev__a', 'dev__b']);
    });

    it('falls back to the svc- seed while no real function exists', () => {
        const fns = buildFunctions([
            ...defaultServiceCategories(),
            node('pro', 1, null, 0, 'professional'),
        ]);
        expect(fns).toHaveLength(12);
        expect(fns[0]!.node.id).toBe('svc-dev');
        expect(fns[0]!.directions).toEqual([]);
    });

    it('groups sites by the direction’s groups, then one "其他" per foreign category', () => {
        const nodes = [
            node('d', 2, 'f'),
            node('d__2', 3, 'd', 20),
            node('d__1', 3, 'd', 10),
            node('d__3', 3, 'd', 30),
        ];
        const groups = groupsOf(nodes, 'd');
        expect(groups.map((g) => g.id)).toEqual(['d__1', 'd__2', 'd__3']);
        const shown = groupSites(
            [
                site('a', 'd__2'),
                site('x', 'elsewhere'),
                site('b', 'd__1'),
                site('y', null),
                site('z', 'elsewhere'),
                site('c', 'd__2'),
            ],
            groups,
        );
        expect(shown.map((g) => [g.id, g.name, g.sortKey, g.sites.map((s) => s.id)])).toEqual([
            ['d__1', 'D__1', 10, ['b']],
            ['d__2', 'D__2', 20, ['a', 'c']],
            ['elsewhere', '其他', 9999, ['x', 'z']],
            ['ungrouped', '其他', 9999, ['y']],
        ]);
    });

    it('joins group answers keeping the first of each id, or of each address without one', () => {
        const joined = joinDistinct([
            [site('a', 'g1'), site(null, 'g1', 'https://n.example/')],
            [site('a', 'g2'), site('b', 'g2'), site(null, 'g2', 'https://n.example/')],
        ]);
        expect(joined.map((s) => [s.id, s.category])).toEqual([
            ['a', 'g1'],
            [null, 'g1'],
            ['b', 'g2'],
        ]);
    });
});
