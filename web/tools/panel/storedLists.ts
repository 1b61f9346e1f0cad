import { readJson, writeJson } from '../../core/storage';

export const FAVORITES_KEY = 'zemlo.favorite.tools';
export const RECENTS_KEY = 'zemlo.recent.tools';
const RECENT_LIMIT = 3;

function readTexts(key: string): string[] {
    const value = readJson(key);
    if (!Array.isArray(value)) return [];
    return value.filter((entry): entry is string => typeof entry === 'string' && entry !== '');
}

export function readFavorites(): string[] {
    return readTexts(FAVORITES_KEY);
}

export function readRecents(): string[] {
    return readTexts(RECENTS_KEY).slice(0, RECENT_LIMIT);
}

/** Puts the id first, drops its older copy, keeps three. */
export function pushRecent(id: string): void {
    writeJson(RECENTS_KEY, [id, ...readRecents().filter((entry) => entry !== id)].slice(0, RECENT_LIMIT));
}

export interface Favouritable {
    id: string;
    localSlug: string | undefined;
}

export function isFavorite(list: readonly string[], item: Favouritable): boolean {
    return list.includes(item.id) || (item.localSlug !== undefined && list.includes(item.localSlug));
}

const without = (list: readonly string[], entry: string) => list.filter((id) => id !== entry);

/**
 * The list after the item's star is toggled. An item starred under its id loses the id (and
 * its local slug when that is listed too); one starred only under its local slug loses the
 * slug; any other item is added under its id.
 */
export function toggledFavorites(list: readonly string[], item: Favouritable): string[] {
    const { id, localSlug } = item;
    if (list.includes(id)) {
        const next = without(list, id);
        return localSlug !== undefined && localSlug !== id && next.includes(localSlug)
            ? without(next, localSlug)
            : next;
    }
    if (localSlug !== undefined && list.includes(localSlug)) return without(list, localSlug);
    return [...list, id];
}

/** Reads the stored list, toggles the item and writes the whole list back. */
export function toggleStoredFavorite(item: Favouritable): string[] {
    const next = toggledFavorites(readFavorites(), item);
    writeJson(FAVORITES_KEY, next);
    return next;
}
