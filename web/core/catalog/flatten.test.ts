import { describe, expect, it } from 'vitest';
import { sampleCatalog } from '../../test/catalogFixtures';
import { buildCatalogIndex, clearCatalogIndex, getCatalogIndex } from './catalogIndex';
import { buildCategoryIndex, normaliseCategoryNode, pickerCategories } from './categoryIndex';
import { flattenCatalog } from './flatten';
import type { WebCatalog } from './types';

describe('flattenCatalog', () => {
    it('lists nodes depth first with orders counted afresh per parent', () => {
        const { nodes, websites } = flattenCatalog(sampleCatalog());

        expect(nodes.map((n) => [n.id, n.level, n.parentId, n.slug, n.sortOrder])).toEqual([
            ['dev', 1, null, 'dev', 10],
            ['dev__a', 2, 'dev', 'a', 10],
            ['dev__a__g', 3, 'dev__a', 'g', 10],
            ['dev__b', 2, 'dev', 'b', 20],
            ['dev__b__g', 3, 'dev__b', 'g', 10],
            ['design', 1, null, 'design', 20],
            ['design__a', 2, 'design', 'a', 10],
            ['design__a__g', 3, 'design__a', 'g', 10],
            ['design__b', 2, 'design', 'b', 20],
            ['design__b__g', 3, 'design__b', 'g', 10],
        ]);
        expect(nodes[0]).toEqual({
            id: 'dev',
            name: 'DEV',
            icon: 'code',
            sortOrder: 10,
            type: 'service',
            parentId: null,
            level: 1,
            slug: 'dev',
        });
        expect(nodes[1]).toMatchObject({ name: 'dev-a', icon: '', type: 'service' });
        expect(websites[0]).toEqual({
            id: 'dev-a-1',
            name: 'Site',
            url: 'https://s.example',
            icon: '',
            description: '',
            categoryId: 'dev__a__g',
            occupations: [],
        });
        expect(websites).toHaveLength(4);
    });

    it('reads what lies below the checked top level defensively', () => {
        const catalog = {
            version: 'v',
            updatedAt: 'u',
            categories: [
                { id: 'x', label: 'X', sections: 'none' },
                null,
                {
                    id: 'y',
                    label: 'Y',
                    sections: [{ id: 's', label: 'S', groups: [{ id: 'g', label: 'G' }] }],
                },
            ],
        } as unknown as WebCatalog;

        const { nodes, websites } = flattenCatalog(catalog);
        expect(nodes.map((n) => n.id)).toEqual(['x', 'y', 'y__s', 'y__s__g']);
        expect(nodes.map((n) => n.sortOrder)).toEqual([10, 20, 10, 10]);
        expect(websites).toEqual([]);
    });
});

describe('indexes', () => {
    const node = (id: string, level: number, parentId: string | null, sortOrder?: number) =>
        normaliseCategoryNode({ id, name: id, level, parentId, sortOrder, type: 'service' })!;

    it('sorts children by order, then id, and knows the ancestors of level-3 nodes', () => {
        const nodes = [
            node('b', 1, null, 10),
            node('a', 1, null, 10),
            node('loose', 2, null),
            node('a__2', 2, 'a', 20),
            node('a__1', 2, 'a', 5),
            node('a__1__g', 3, 'a__1'),
            node('orphan', 3, 'missing'),
        ];
        const index = buildCategoryIndex(nodes);

        expect(index.childrenByParent.get('')?.map((n) => n.id)).toEqual(['loose', 'a', 'b']);
        expect(index.childrenByParent.get('a')?.map((n) => n.id)).toEqual(['a__1', 'a__2']);
        expect(index.ancestorsByL3.get('a__1__g')).toEqual({ l2: nodes[4], l1: nodes[1] });
        expect(index.ancestorsByL3.get('orphan')).toEqual({ l2: null, l1: null });
        expect(pickerCategories(nodes).map((n) => n.id)).toEqual(['a__1__g', 'orphan']);
    });

    it('without levels the pickers get every node, types coerced', () => {
        const flat = [
            { ...node('z', 0, null, 2), type: 'odd' as never },
            { ...node('y', 0, null, 1), type: 'infrastructure' as const },
        ];
        expect(pickerCategories(flat).map((n) => [n.id, n.type])).toEqual([
            ['y', 'infrastructure'],
            ['z', 'professional'],
        ]);
    });

    it.each([
        [
            'a full node',
            {
                id: 'a',
                name: 'A',
                icon: 'x',
                sortOrder: 3,
                type: 'infrastructure',
                parentId: 'p',
                level: 2,
                slug: 's',
            },
            {
                id: 'a',
                name: 'A',
                icon: 'x',
                sortOrder: 3,
                type: 'infrastructure',
                parentId: 'p',
                level: 2,
                slug: 's',
            },
        ],
        [
            'a bare id',
            { id: 7 },
            {
                id: '7',
                name: '',
                icon: '',
                sortOrder: 0,
                type: 'professional',
                parentId: null,
                level: 0,
                slug: null,
            },
        ],
        ['a node without id', { name: 'x' }, null],
        ['not an object', 'x', null],
    ])('normalises %s', (_name, raw, expected) => {
        expect(normaliseCategoryNode(raw)).toEqual(expected);
    });

    it('fills and clears the catalogue index', () => {
        const { nodes, websites } = flattenCatalog(sampleCatalog());
        buildCatalogIndex(websites, nodes);
        expect(getCatalogIndex().websites).toHaveLength(4);
        expect(getCatalogIndex().nodeIds.has('dev__b')).toBe(true);
        expect(getCatalogIndex().parentOfL3.get('dev__b__g')).toBe('dev__b');

        clearCatalogIndex();
        expect(getCatalogIndex().websites).toEqual([]);
        expect(getCatalogIndex().nodeIds.size + getCatalogIndex().parentOfL3.size).toBe(0);
    });
});
