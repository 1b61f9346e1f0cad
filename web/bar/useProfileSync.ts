import { useEffect } from 'react';
import { useCatalogStore } from '../core/catalog/catalogStore';
import { currentUserId } from '../core/session';
import { useAuthStore } from '../core/stores/authStore';
import { useUiStore } from '../core/stores/uiStore';
import { loadProfileAndBookmarks } from './loadProfileAndBookmarks';
import { prefetchMorningNews } from './morningNews';

/** Once the start-up question has settled, and on every change of user: the cloud profile. */
export function useProfileSync(): void {
    const isLoading = useAuthStore((s) => s.isLoading);
    const uid = useAuthStore((s) => s.user?.uid ?? null);

    useEffect(() => {
        if (isLoading) return;
        if (uid === null) {
            useCatalogStore.getState().setBookmarks([]);
            return;
        }
        let live = true;
        loadProfileAndBookmarks(uid)
            .then((profile) => {
                if (!live || currentUserId() !== uid) return;
                const ui = useUiStore.getState();
                if (profile.occupations.length > 0) ui.setSelectedOccupations(profile.occupations);
                ui.setOccupationDetails(profile.occupationDetails);
                ui.setTopics(profile.topics);
                const { languagePreference, customOccupation } = profile;
                if (languagePreference) ui.setLanguagePreference(languagePreference);
                if (customOccupation !== '') ui.setCustomOccupation(customOccupation);
                useCatalogStore.getState().setBookmarks(profile.bookmarks);

                const stored = useUiStore.getState();
                void prefetchMorningNews({
                    uid,
                    occupations:
                        profile.occupations.length > 0
                            ? profile.occupations
                            : stored.selectedOccupations,
                    topics: profile.topics.length > 0 ? profile.topics : stored.topics,
                    languagePreference: profile.languagePreference ?? stored.languagePreference,
                });
            })
            .catch(() => undefined);
        return () => {
            live = false;
        };
    }, [isLoading, uid]);
}
