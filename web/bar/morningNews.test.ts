import { renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell, type FakeShell } from '../test/fakeShell';
import { signIn } from '../test/signIn';
import { useCatalogStore } from '../core/catalog/catalogStore';
import { useUiStore } from '../core/stores/uiStore';
import { loadProfileAndBookmarks } from './loadProfileAndBookmarks';
import { morningNewsKey, newsEditionDate, newsProfileKey, prefetchMorningNews } from './morningNews';
import { useProfileSync } from './useProfileSync';

let shell: FakeShell;
const request = {
    uid: 'u1',
    occupations: ['finance', 'developer'],
    topics: ['tech', 'ai'],
    languagePreference: 'zh' as const,
};
const newsCalls = () => shell.calls.filter((c) => c.cmd === 'get_news');

beforeEach(() => {
    vi.useFakeTimers({ now: new Date('2026-03-01T17:30:00Z') });
    sessionStorage.clear();
    localStorage.clear();
    shell = installFakeShell();
    shell.answer('get_news', { items: [], related: [{}, {}], world: null });
    vi.spyOn(console, 'info').mockImplementation(() => undefined);
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
    shell.uninstall();
    vi.useRealTimers();
    vi.restoreAllMocks();
});

describe('prefetchMorningNews', () => {
    it('fetches the Shanghai day’s morning edition once per 30 minutes', async () => {
        expect(newsEditionDate()).toBe('2026-03-02');
        await prefetchMorningNews(request);
        expect(newsCalls().map((c) => c.args)).toEqual([
            {
                limit: 80,
                editionDate: '2026-03-02',
                edition: 'morning',
                uid: 'u1',
                occupations: ['finance', 'developer'],
                topics: ['tech', 'ai'],
            },
        ]);
        const key = 'news_morning_v3_zh_2026-03-02_u1_developer,finance|ai,tech_morning';
        expect(morningNewsKey('zh', '2026-03-02', 'u1', newsProfileKey(['finance', 'developer'], ['tech', 'ai']))).toBe(key);
        expect(JSON.parse(sessionStorage.getItem(key)!)).toMatchObject({
            edition: 'morning',
            profileKey: 'developer,finance|ai,tech',
            cachedAt: Date.now(),
        });
        expect(console.info).toHaveBeenCalledWith('[news] prefetch done', expect.objectContaining({ related: 2, world: 0 }));

        vi.advanceTimersByTime(29 * 60_000);
        await prefetchMorningNews({ ...request, occupations: ['developer', 'finance'] });
        expect(newsCalls()).toHaveLength(1);
        expect(console.info).toHaveBeenCalledWith('[news] prefetch skip fresh cache', expect.anything());

        vi.advanceTimersByTime(60_000);
        await prefetchMorningNews(request);
        expect(newsCalls()).toHaveLength(2);
    });

    it('a different profile or language fetches anew', async () => {
        await prefetchMorningNews(request);
        await prefetchMorningNews({ ...request, topics: [] });
        await prefetchMorningNews({ ...request, languagePreference: 'en' });
        expect(newsCalls()).toHaveLength(3);
    });

    it('logs a failure and goes on', async () => {
        shell.reject('get_news', 'offline');
        await expect(prefetchMorningNews(request)).resolves.toBeUndefined();
        expect(console.warn).toHaveBeenCalledWith('[news] prefetch failed', expect.objectContaining({ error: 'offline' }));
    });
});

describe('the profile of the signed-in user', () => {
    function profileService() {
        shell.answer('get_user_profile', {
            exists: true,
            profile: {
                selectedOccupations: ['developer', 'astronaut'],
                occupationDetails: ['frontend'],
                topics: [],
                languagePreference: 'both',
                customOccupation: '',
            },
        });
        shell.answer('get_bookmarks', { items: [{ url: 'https://a.example' }] });
    }

    it('is read with the bookmarks and filtered to what the page knows', async () => {
        profileService();
        expect(await loadProfileAndBookmarks('u1')).toEqual({
            occupations: ['developer'],
            occupationDetails: ['frontend'],
            topics: [],
            languagePreference: 'zh',
            customOccupation: '',
            bookmarks: [{ url: 'https://a.example' }],
        });
    });

    it('replaces the local preferences where it has values and warms the news', async () => {
        profileService();
        useUiStore.setState({ topics: ['ai'], customOccupation: '摄影', selectedOccupations: ['media'] });
        signIn('u1');
        renderHook(() => useProfileSync());
        await vi.advanceTimersByTimeAsync(0);
        expect(useUiStore.getState()).toMatchObject({
            selectedOccupations: ['developer'],
            occupationDetails: ['frontend'],
            topics: [],
            languagePreference: 'zh',
            customOccupation: '摄影',
        });
        expect(useCatalogStore.getState().bookmarks).toEqual([{ url: 'https://a.example' }]);
        expect(newsCalls()[0]!.args).toMatchObject({ uid: 'u1', occupations: ['developer'], topics: [] });
    });

    it('signed out, empties the bookmarks', async () => {
        useCatalogStore.setState({ bookmarks: [{ url: 'https://old.example' }] });
        signIn(null);
        renderHook(() => useProfileSync());
        expect(useCatalogStore.getState().bookmarks).toEqual([]);
        expect(shell.calls).toEqual([]);
    });
});
