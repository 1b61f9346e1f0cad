import { useCallback, useRef, useState } from 'react';
import { useCatalogStore } from '../../core/catalog/catalogStore';
import { invokeGetBookmarks } from '../../core/commands/getBookmarks';
import { invokeToggleBookmark } from '../../core/commands/toggleBookmark';
import type { WebsiteSearchItem } from '../../core/commands/websiteTypes';
import { currentUserId } from '../../core/session';
import { useUiStore } from '../../core/stores/uiStore';

/** The star of a site card: one switch at a time; signed out it asks for a sign-in. */
export function useBookmarkToggle(onFailure: () => void) {
    const [toggling, setToggling] = useState<string | null>(null);
    const togglingRef = useRef<string | null>(null);

    const toggle = useCallback(
        async (site: WebsiteSearchItem) => {
            const uid = currentUserId();
            if (uid === null) {
                useUiStore.getState().openPanel('login');
                return;
            }
            if (togglingRef.current !== null) return;
            togglingRef.current = site.url;
            setToggling(site.url);
            try {
                const answer = await invokeToggleBookmark(
                    {
                        websiteId: site.id,
                        url: site.url,
                        name: site.name,
                        icon: site.icon,
                        category: site.category,
                        occupations: site.occupations,
                    },
                    uid,
                );
                const store = useCatalogStore.getState();
                const others = store.bookmarks.filter((b) => b.url !== site.url);
                if (answer?.action === 'removed') store.setBookmarks(others);
                else if (answer?.bookmark) {
                    store.setBookmarks([answer.bookmark, ...others]);
                }
                const reloaded = await invokeGetBookmarks(uid);
                useCatalogStore.getState().setBookmarks(reloaded?.items ?? []);
            } catch {
                onFailure();
            } finally {
                togglingRef.current = null;
                setToggling(null);
            }
        },
        [onFailure],
    );

    return { toggling, toggle };
}
