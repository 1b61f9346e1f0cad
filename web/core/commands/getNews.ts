import { invokeCommand } from '../invoke';
import type { NewsOptions } from './types';

export const NEWS_LIMIT_DEFAULT = 80;
export const NEWS_LIMIT_MAX = 100;

export function clampNewsLimit(limit: number | null | undefined): number {
    const wanted = limit ?? NEWS_LIMIT_DEFAULT;
    // A limit that is not a number would cross the bridge as null and be refused.
    if (!Number.isFinite(wanted)) return NEWS_LIMIT_DEFAULT;
    return Math.min(NEWS_LIMIT_MAX, Math.max(1, Math.floor(wanted)));
}

export function newsArgs(options: NewsOptions = {}): Record<string, unknown> {
    const args: Record<string, unknown> = { limit: clampNewsLimit(options.limit) };
    if (options.region) args.region = options.region;
    const editionDate = options.editionDate?.trim();
    if (editionDate) args.editionDate = editionDate;
    if (options.edition) args.edition = options.edition;
    const uid = options.uid?.trim();
    if (uid) args.uid = uid;
    if (options.occupations != null) args.occupations = options.occupations;
    if (options.topics != null) args.topics = options.topics;
    if (options.skipRelated) args.skipRelated = true;
    return args;
}

/** Never fills in the signed-in user: the caller decides whose news it asks for. */
export function invokeGetNews<T = unknown>(options: NewsOptions = {}): Promise<T> {
    return invokeCommand<T>('get_news', newsArgs(options));
}
