import { invokeGetNews } from '../core/commands/getNews';
import type { LanguagePreference } from '../core/commands/types';
import { errorText } from '../core/invoke';
import { isRecord } from '../core/storage';

export const MORNING_NEWS_FRESH_MS = 1_800_000;

export interface MorningNewsRequest {
    uid: string;
    occupations: string[];
    topics: string[];
    languagePreference: LanguagePreference;
}

interface MorningNewsCache {
    languagePreference: string;
    editionDate: string;
    edition: 'morning';
    uid: string;
    profileKey: string;
    result: unknown;
    cachedAt: number;
}

/** Today in Asia/Shanghai as yyyy-mm-dd: the news runs on that calendar. */
export function newsEditionDate(now: Date = new Date()): string {
    return new Intl.DateTimeFormat('en-CA', {
        timeZone: 'Asia/Shanghai',
        year: 'numeric',
        month: '2-digit',
        day: '2-digit',
    }).format(now);
}

export function newsProfileKey(occupations: readonly string[], topics: readonly string[]): string {
    return `${[...occupations].sort().join(',')}|${[...topics].sort().join(',')}`;
}

function owner(uid: string): string {
    return uid.trim() === '' ? 'anon' : uid;
}

export function morningNewsKey(
    language: string,
    editionDate: string,
    uid: string,
    profileKey: string,
): string {
    return `news_morning_v3_${language}_${editionDate}_${owner(uid)}_${profileKey}_morning`;
}

function session(): Storage | null {
    try {
        return window.sessionStorage ?? null;
    } catch {
        return null;
    }
}

function readCache(key: string): unknown {
    try {
        const text = session()?.getItem(key);
        return text ? (JSON.parse(text) as unknown) : undefined;
    } catch {
        return undefined;
    }
}

function writeCache(key: string, value: MorningNewsCache): void {
    try {
        session()?.setItem(key, JSON.stringify(value));
    } catch {
        // full or refused: the next sign-in fetches again
    }
}

type CacheIdentity = Pick<
    MorningNewsCache,
    'languagePreference' | 'editionDate' | 'uid' | 'profileKey'
>;

function isFreshEntry(entry: unknown, wanted: CacheIdentity, now: number): boolean {
    if (!isRecord(entry)) return false;
    const matches =
        entry.languagePreference === wanted.languagePreference &&
        entry.editionDate === wanted.editionDate &&
        entry.edition === 'morning' &&
        entry.uid === wanted.uid &&
        entry.profileKey === wanted.profileKey;
    const result = entry.result;
    const cachedAt = entry.cachedAt;
    return (
        matches &&
        isRecord(result) &&
        Array.isArray(result.items) &&
        typeof cachedAt === 'number' &&
        now - cachedAt < MORNING_NEWS_FRESH_MS
    );
}

const count = (list: unknown) => (Array.isArray(list) ? list.length : 0);

/** Warms the newspaper's morning edition after sign-in; at most once per 30 minutes. */
export async function prefetchMorningNews(request: MorningNewsRequest): Promise<void> {
    const started = Date.now();
    try {
        const editionDate = newsEditionDate();
        const profileKey = newsProfileKey(request.occupations, request.topics);
        const identity = {
            languagePreference: request.languagePreference,
            editionDate,
            uid: request.uid,
            profileKey,
        };
        const { languagePreference, uid } = request;
        const key = morningNewsKey(languagePreference, editionDate, uid, profileKey);
        if (isFreshEntry(readCache(key), identity, Date.now())) {
            console.info('[news] prefetch skip fresh cache', { totalMs: Date.now() - started });
            return;
        }
        const fetchStarted = Date.now();
        const result = await invokeGetNews<Record<string, unknown>>({
            editionDate,
            edition: 'morning',
            limit: 80,
            uid: request.uid,
            occupations: request.occupations,
            topics: request.topics,
        });
        writeCache(key, { ...identity, edition: 'morning', result, cachedAt: Date.now() });
        console.info('[news] prefetch done', {
            fetchMs: Date.now() - fetchStarted,
            related: count(result?.related),
            world: count(result?.world),
            occupations: request.occupations,
            topics: request.topics,
        });
    } catch (error) {
        console.warn('[news] prefetch failed', {
            totalMs: Date.now() - started,
            error: errorText(error),
        });
    }
}
