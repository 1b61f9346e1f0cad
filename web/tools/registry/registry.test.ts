import { Braces, LayoutGrid } from 'lucide-react';
import { describe, expect, it } from 'vitest';
import {
    catalogToolIds,
    findTool,
    groupsOf,
    localSlugFor,
    searchTools,
    toolCategories,
    toolComponents,
    toolGroups,
    toolIcon,
    toolIcons,
    toolRegistry,
    toolsOfGroup,
} from '.';

const slugs = (tools: readonly { slug: string }[]) => tools.map((tool) => tool.slug);

describe('tool registry', () => {
    it('holds 103 ready tools with unique, well-formed slugs', () => {
        expect(toolRegistry).toHaveLength(103);
        expect(new Set(slugs(toolRegistry)).size).toBe(103);
        for (const tool of toolRegistry) {
            expect(tool.slug).toMatch(/^[a-z0-9]+(-[a-z0-9]+)*$/);
            expect(tool.status).toBe('ready');
            expect(tool.name).not.toBe('');
            expect(tool.description).not.toBe('');
        }
    });

    it.each([
        ['calc', 29],
        ['text', 13],
        ['image', 18],
        ['time', 12],
        ['encode', 12],
        ['generate', 4],
        ['dev', 9],
        ['doc', 6],
    ])('category %s holds %i tools', (category, count) => {
        expect(toolRegistry.filter((tool) => tool.category === category)).toHaveLength(count);
    });

    it('has the eight categories and twenty groups in rail order, with their tool counts', () => {
        expect(toolCategories.map((c) => c.id)).toEqual([
            'calc', 'text', 'image', 'time', 'encode', 'generate', 'dev', 'doc',
        ]);
        const counts = Object.fromEntries(toolGroups.map((g) => [g.id, toolsOfGroup(g.id).length]));
        expect(counts).toEqual({
            'calc-unit': 6, 'calc-finance': 11, 'calc-health': 6, 'calc-basic': 4, 'calc-science': 2,
            'text-tidy': 5, 'text-match': 5, 'text-md': 3,
            'image-color': 6, 'image-photo': 7, 'image-qr': 5,
            'time-clock': 5, 'time-date': 7,
            'encode-codec': 8, 'encode-hash': 4,
            'gen-secret': 4,
            'dev-data': 7, 'dev-cron': 2,
            'doc-convert': 4, 'doc-zip': 2,
        });
    });

    it('puts every tool in a group of its own category', () => {
        const categoryIds = new Set(toolCategories.map((c) => c.id));
        for (const group of toolGroups) expect(categoryIds.has(group.l1)).toBe(true);
        for (const tool of toolRegistry) {
            expect(toolGroups.find((g) => g.id === tool.l2)?.l1).toBe(tool.category);
        }
    });

    it('keeps records exactly as written, escapes included', () => {
        expect(toolRegistry[0]).toEqual({
            slug: 'unit-convert',
            name: '单位换算',
            category: 'calc',
            l2: 'calc-unit',
            aliases: ['单位', '换算', '长度'],
            icon: 'Ruler',
            description: '长度面积体积等 12 类',
            status: 'ready',
        });
        expect(findTool('unicode')).toMatchObject({
            aliases: ['\\u', 'unicode', '代理对'],
            description: '\\uXXXX 与码点互转',
        });
        expect(findTool('html-entity')?.aliases).toEqual(['实体', '转义', '&lt;', '&amp;']);
        expect(toolRegistry[102]).toMatchObject({ slug: 'image-pdf', name: '图片 → PDF', icon: 'FileImage' });
        expect(findTool('data-size')?.aliases).toHaveLength(8);
    });

    it('resolves the 65 icons the registry uses, LayoutGrid, and Braces for any other name', () => {
        const used = new Set(toolRegistry.map((tool) => tool.icon));
        expect(used.size).toBe(65);
        for (const name of used) expect(toolIcons[name]).toBeDefined();
        expect(Object.keys(toolIcons).sort()).toEqual([...used, 'LayoutGrid'].sort());
        expect(toolIcon('LayoutGrid')).toBe(LayoutGrid);
        expect(toolIcon('Grid2x2')).toBe(Braces);
        expect(toolIcon('toString')).toBe(Braces);
    });

    it('maps 41 catalogue ids to the identical local slugs', () => {
        expect(catalogToolIds.size).toBe(41);
        for (const [id, slug] of catalogToolIds) {
            expect(slug).toBe(id);
            expect(findTool(slug)).toBeDefined();
        }
    });
});

describe('registry lookups', () => {
    it('finds tools and groups', () => {
        expect(findTool('json')?.name).toBe('JSON 格式化');
        expect(findTool('nope')).toBeUndefined();
        expect(slugs(toolsOfGroup('calc-science'))).toEqual(['scientific', 'ohm']);
        expect(groupsOf('generate').map((g) => g.id)).toEqual(['gen-secret']);
        expect(groupsOf('text').map((g) => g.id)).toEqual(['text-tidy', 'text-match', 'text-md']);
        expect(groupsOf('none')).toEqual([]);
        expect(toolsOfGroup('none')).toEqual([]);
    });

    it('gives a local slug only for mapped ids whose tool can be drawn', () => {
        for (const id of catalogToolIds.keys()) {
            expect(localSlugFor(id)).toBe(Object.hasOwn(toolComponents, id) ? id : undefined);
        }
        expect(localSlugFor('json-ts')).toBeUndefined();
        expect(localSlugFor('no-such-tool')).toBeUndefined();
    });
});

describe('searchTools', () => {
    it('returns the list itself for a blank query', () => {
        expect(searchTools('')).toBe(toolRegistry);
        expect(searchTools('   \t')).toBe(toolRegistry);
        const few = toolRegistry.slice(0, 3);
        expect(searchTools(' ', few)).toBe(few);
    });

    it.each([
        ['JSON', 'json'],
        ['  json  ', 'json'],
        ['Json', 'json'],
    ])('ignores case and blanks around %j', (query, same) => {
        expect(slugs(searchTools(query))).toEqual(slugs(searchTools(same)));
    });

    it.each([
        // name, description, slug and alias matches, in registry order
        ['md', ['markdown-preview', 'md-html', 'md-toc']],
        ['二维码', ['qrcode', 'qr-decode', 'qr-wifi', 'qr-vcard']],
        ['levenshtein', ['similarity']],
        ['gzip', []],
        ['\\u', ['unicode']],
        ['&lt;', ['html-entity']],
        ['(', []],
        ['.*', []],
        ['B/KB', ['data-size']],
        ['diff\n', ['text-diff']],
    ])('%j finds %j', (query, expected) => {
        const found = slugs(searchTools(query));
        for (const slug of expected) expect(found).toContain(slug);
        if (expected.length === 0) expect(found).toEqual([]);
        // results keep registry order
        const order = found.map((slug) => toolRegistry.findIndex((t) => t.slug === slug));
        expect(order).toEqual([...order].sort((a, b) => a - b));
    });

    it('matches inside any field and only within the given list', () => {
        const md = slugs(searchTools('md'));
        // descriptions ("本地算文件 MD5/SHA") and aliases count as much as slugs
        expect(md).toContain('file-hash');
        expect(md).toContain('hash-uuid');
        const textOnly = toolRegistry.filter((t) => t.category === 'text');
        expect(slugs(searchTools('md', textOnly))).toEqual(['markdown-preview', 'md-html', 'md-toc']);
    });
});
