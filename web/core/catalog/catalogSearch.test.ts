import { afterEach, describe, expect, it } from 'vitest';
import type { WebsiteCategoryItem } from '../commands/types';
import { buildCatalogIndex, clearCatalogIndex } from './catalogIndex';
import { hasCatalogIndex, searchCatalogIndex } from './catalogSearch';
import type { CatalogWebsite } from './types';

const node = (id: string, level: number, parentId: string | null): WebsiteCategoryItem => ({
    id,
    name: id,
    icon: '',
    sortOrder: 0,
    type: 'service',
    parentId,
    level,
    slug: null,
});

const site = (id: string, categoryId: string, extra: Partial<CatalogWebsite> = {}) => ({
    id,
    name: `Site ${id}`,
    url: `https://${id}.example.com/`,
    icon: '',
    description: '',
    categoryId,
    occupations: [],
    ...extra,
});

const NODES = [
    node('dev', 1, null),
    node('dev__web', 2, 'dev'),
    node('dev__web__ui', 3, 'dev__web'),
    node('dev__web__api', 3, 'dev__web'),
];

afterEach(() => clearCatalogIndex());

describe('searchCatalogIndex', () => {
    it('answers catalog-none for an empty query or an empty index', () => {
        expect(hasCatalogIndex()).toBe(false);
        expect(searchCatalogIndex('figma')).toEqual({ source: 'catalog-none', items: [] });
        buildCatalogIndex([site('a', 'dev__web__ui')], NODES);
        expect(hasCatalogIndex()).toBe(true);
        expect(searchCatalogIndex('   ')).toEqual({ source: 'catalog-none', items: [] });
    });

    it('lists every site of a group, uncapped and with repeats kept', () => {
        const sites = Array.from({ length: 70 }, (_, i) => site(`s${i}`, 'dev__web__ui'));
        sites.push(site('s0', 'dev__web__ui'));
        buildCatalogIndex([...sites, site('x', 'dev__web__api')], NODES);
        const { source, items } = searchCatalogIndex(' dev__web__ui ');
        expect(source).toBe('catalog');
        expect(items).toHaveLength(71);
        expect(items[0]).toEqual({
            id: 's0',
            name: 'Site s0',
            url: 'https://s0.example.com/',
            icon: '',
            description: '',
            category: 'dev__web__ui',
            tags: [],
            occupations: [],
            globalWeight: 0,
            needsProxy: false,
        });
    });

    it('lists the sites under a direction through its groups, and those filed on it directly', () => {
        buildCatalogIndex(
            [
                site('a', 'dev__web__ui'),
                site('b', 'dev__web'),
                site('c', 'dev__web__api'),
                site('d', 'other'),
            ],
            NODES,
        );
        expect(searchCatalogIndex('dev__web').items.map((i) => i.id)).toEqual(['a', 'b', 'c']);
        expect(searchCatalogIndex('dev').items).toEqual([]);
    });

    it('matches name, description or address in any case, each site once, the first 50', () => {
        const sites = [
            site('n', 'dev__web__ui', { name: 'FIGMA Desktop' }),
            site('d', 'dev__web__ui', { description: '像 figma 一样' }),
            site('u', 'dev__web__ui', { url: 'https://figma.example.org/' }),
            site('n', 'dev__web__api', { name: 'figma again' }),
            site('', 'dev__web__ui', { name: 'figma x', url: 'https://same.example/' }),
            site('', 'dev__web__ui', { name: 'figma y', url: 'https://same.example/' }),
            site('miss', 'dev__web__ui'),
            ...Array.from({ length: 60 }, (_, i) =>
                site(`f${i}`, 'dev__web__ui', { name: `figma ${i}` }),
            ),
        ];
        buildCatalogIndex(sites, NODES);
        const { items } = searchCatalogIndex('Figma');
        expect(items).toHaveLength(50);
        expect(items.slice(0, 5).map((i) => [i.id, i.name])).toEqual([
            ['n', 'FIGMA Desktop'],
            ['d', 'Site d'],
            ['u', 'Site u'],
            ['', 'figma x'],
            ['f0', 'figma 0'],
        ]);
        expect(items.at(-1)!.id).toBe('f45');
    });

    it('sees a rebuilt index, not the text of the one before', () => {
        buildCatalogIndex([site('a', 'dev__web__ui', { name: 'alpha' })], NODES);
        expect(searchCatalogIndex('alpha').items).toHaveLength(1);
        buildCatalogIndex([site('b', 'dev__web__ui', { name: 'beta' })], NODES);
        expect(searchCatalogIndex('alpha').items).toHaveLength(0);
        expect(searchCatalogIndex('beta').items).toHaveLength(1);
    });
});
