// Web catalogues for the navigator's benchmarks.

interface Site {
    id: string;
    name: string;
    url: string;
    desc?: string;
}

const group = (id: string, label: string, sites: Site[]) => ({ id, label, sites });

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
