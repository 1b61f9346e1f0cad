import { vi } from 'vitest';
import type { WebCatalog } from '../core/catalog/types';

export const DAY_MS = 86_400_000;

/** Two categories with two sections each, one group and site per section. */
export function sampleCatalog(version = 'v1'): WebCatalog {
    const category = (id: string) => ({
        id,
        label: id.toUpperCase(),
        icon: 'code',
        sections: ['a', 'b'].map((section) => ({
            id: section,
            label: `${id}-${section}`,
            groups: [
                {
                    id: 'g',
                    label: 'G',
                    sites: [{ id: `${id}-${section}-1`, name: 'Site', url: 'https://s.example' }],
                },
            ],
        })),
    });
    return { version, updatedAt: '2025-02-01', categories: [category('dev'), category('design')] };
}

/** Stores the catalogue as fetched `ageMs` ago; returns that time. */
export function storeCatalogCache(catalog: WebCatalog, ageMs: number): number {
    const fetchedAt = Date.now() - ageMs;
    localStorage.setItem('zemlo-catalog-v1', JSON.stringify({ catalog, fetchedAt }));
    return fetchedAt;
}

/** Replaces fetch with one that answers each call with the next reply (the last repeats). */
export function stubFetch(...replies: (() => Response)[]) {
    const requests: { url: string; accept: string | null }[] = [];
    vi.stubGlobal('fetch', async (url: string, init?: RequestInit) => {
        requests.push({ url, accept: new Headers(init?.headers).get('Accept') });
        const reply = replies[Math.min(requests.length, replies.length) - 1];
        if (!reply) throw new TypeError('Failed to fetch');
        return reply();
    });
    return requests;
}

export const failing = (): Response => {
    throw new TypeError('Failed to fetch');
};
