// Web catalogues for the navigator's browser tests and benchmarks.

interface Site {
    id: string;
    name: string;
    url: string;
    desc?: string;
}

const group = (id: string, label: string, sites: Site[]) => ({ id, label, sites });

/** A small catalogue with real-looking entries, for tests and screenshots. */
export function demoCatalog() {
    return {
        version: 'e2e-nav',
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
                            group('ui', '界面设计', [
                                {
                                    id: 'figma',
                                    name: 'Figma',
                                    url: 'https://www.figma.com/',
                                    desc: '协作式界面设计工具',
                                },
                                {
                                    id: 'sketch',
                                    name: 'Sketch',
                                    url: 'https://www.sketch.com/',
                                    desc: 'Mac 上的矢量设计',
                                },
                            ]),
                            group('docs', '文档', [
                                {
                                    id: 'mdn',
                                    name: 'MDN',
                                    url: 'https://developer.mozilla.org/',
                                    desc: 'Web 技术文档',
                                },
                            ]),
                        ],
                    },
                    {
                        id: 'api',
                        label: '接口',
                        groups: [
                            group('test', '调试', [
                                {
                                    id: 'postman',
                                    name: 'Postman',
                                    url: 'https://www.postman.com/',
                                    desc: '接口调试与协作',
                                },
                            ]),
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
                            group('tools', '原型工具', [
                                { id: 'axure', name: 'Axure', url: 'https://www.axure.com/' },
                            ]),
                        ],
                    },
                ],
            },
        ],
    };
}

export const BENCH_FIRST_DIRECTION_SITES = 12;
export const BENCH_QUERY = 'orbit';

/**
 * A catalogue of `total` websites: 8 functions × 5 directions × 4 groups. The first direction
 * always holds the same 12 sites, the only ones matching `BENCH_QUERY`; the rest are spread
 * over the other groups, so a bigger catalogue changes nothing the user sees first.
 */
export function benchCatalog(total: number) {
    const others = Math.max(0, total - BENCH_FIRST_DIRECTION_SITES);
    const slots: Site[][] = [];
    const categories = Array.from({ length: 8 }, (_, f) => ({
        id: `f${f}`,
        label: `职能 ${f + 1}`,
        sections: Array.from({ length: 5 }, (_, d) => ({
            id: `d${d}`,
            label: `方向 ${d + 1}`,
            groups: Array.from({ length: 4 }, (_, g) => {
                const sites: Site[] = [];
                if (f > 0 || d > 0) slots.push(sites);
                else if (g < 3) {
                    for (let i = 0; i < BENCH_FIRST_DIRECTION_SITES / 3; i++) {
                        const n = g * 4 + i;
                        sites.push({
                            id: `orbit-${n}`,
                            name: `Orbit ${n}`,
                            url: `https://orbit-${n}.example.com/`,
                            desc: '常用站点',
                        });
                    }
                }
                return group(`g${g}`, `分组 ${g + 1}`, sites);
            }),
        })),
    }));
    for (let i = 0; i < others; i++) {
        slots[i % slots.length]!.push({
            id: `site-${i}`,
            name: `Site ${i}`,
            url: `https://site-${i}.example.com/`,
            desc: `第 ${i} 个站点`,
        });
    }
    return { version: `bench-${total}`, updatedAt: '2026-01-01', categories };
}
