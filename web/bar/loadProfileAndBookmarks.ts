import { invokeGetBookmarks } from '../core/commands/getBookmarks';
import { invokeGetUserProfile } from '../core/commands/getUserProfile';
import type { Bookmark, LanguagePreference } from '../core/commands/types';
import { knownOccupationIds } from '../core/preferences/options';

export interface ProfileAndBookmarks {
    occupations: string[];
    occupationDetails: string[];
    topics: string[];
    languagePreference: LanguagePreference | null;
    customOccupation: string;
    bookmarks: Bookmark[];
}

const texts = (value: unknown): string[] =>
    Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string') : [];

function language(value: unknown): LanguagePreference | null {
    if (value === 'zh' || value === 'en') return value;
    return value === 'both' ? 'zh' : null;
}

/** The signed-in user's interest profile and bookmarks, read together; fails when either fails. */
export async function loadProfileAndBookmarks(uid: string): Promise<ProfileAndBookmarks> {
    const [profileReply, bookmarksReply] = await Promise.all([
        invokeGetUserProfile(uid),
        invokeGetBookmarks(uid),
    ]);
    const profile = profileReply?.profile;
    return {
        occupations: knownOccupationIds(profile?.selectedOccupations),
        occupationDetails: texts(profile?.occupationDetails),
        topics: texts(profile?.topics),
        languagePreference: language(profile?.languagePreference),
        customOccupation:
            typeof profile?.customOccupation === 'string' ? profile.customOccupation : '',
        bookmarks: Array.isArray(bookmarksReply?.items) ? bookmarksReply.items : [],
    };
}
