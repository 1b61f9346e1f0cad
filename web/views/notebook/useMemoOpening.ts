import { useLayoutEffect, useState } from 'react';
import { useRehearsing, whenIdle } from '../../core/loadable';
import { showToast } from '../../core/stores/toastStore';
import { isTempId } from '../../core/work/ids';
import { memoList, type MemoKind } from '../../core/work/types';
import { useWorkStore } from '../../core/work/workStore';
import { networkErrorText } from '../panel';

const work = () => useWorkStore.getState();

/**
 * Loads a memo list when it opens: the cached copy at once, then the outbox and the cloud's
 * first page. Gives whether the list is still waiting with nothing to show.
 */
export function useMemoOpening(uid: string, kind: MemoKind): boolean {
    const [loading, setLoading] = useState(() => work()[memoList(kind)].length === 0);
    const rehearsing = useRehearsing();

    // Before the first paint, so a cached list never flashes its empty text.
    useLayoutEffect(() => {
        if (rehearsing) return undefined;
        let mounted = true;
        const held = work().uid === uid && work()[memoList(kind)].length > 0;
        // Storage is read before the first frame only when the store has nothing of this user's to show.
        const filled = held || work().hydrate(uid).hadMemos;
        setLoading(!filled);
        // The rest changes nothing on screen until the cloud answers: after the first frame.
        const stop = whenIdle(() => {
            if (held) work().hydrate(uid);
            void (async () => {
                await work().flushOutbox();
                try {
                    await work().syncMemos(uid, kind);
                } catch {
                    if (mounted && !filled) showToast(networkErrorText);
                }
                if (mounted) setLoading(false);
            })();
        });
        return () => {
            mounted = false;
            stop();
        };
    }, [uid, kind, rehearsing]);

    return loading;
}

/** Paging through the cloud's further memos of a kind. */
export function useLoadMore(uid: string, kind: MemoKind) {
    const hasMore = useWorkStore((state) => state.memoHasMore[kind]);
    const [loadingMore, setLoadingMore] = useState(false);

    const loadMore = async () => {
        if (loadingMore) return;
        // Memos created offline are not in the cloud's pages yet.
        const offset = work()[memoList(kind)].filter((memo) => !isTempId(memo.id)).length;
        setLoadingMore(true);
        try {
            await work().appendMemos(uid, kind, offset);
        } catch {
            showToast(networkErrorText);
        } finally {
            setLoadingMore(false);
        }
    };

    return { hasMore, loadingMore, loadMore };
}
