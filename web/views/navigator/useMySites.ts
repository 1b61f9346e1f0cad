import { useCallback, useEffect, useRef, useState } from 'react';
import {
    invokeUserWebsiteApiLocalList,
    invokeUserWebsiteApiLocalRemove,
} from '../../core/commands/userWebsiteApi';
import type { UserWebsiteItem } from '../../core/commands/websiteTypes';
import { describeNativeError } from '../../core/describeNativeError';
import { showToast } from '../../core/stores/toastStore';

export const CONFIRM_DELETE_MS = 4_000;

/** The user's own sites, with removal behind a confirmation that lapses after 4 s. */
export function useMySites(uid: string | null) {
    const [items, setItems] = useState<UserWebsiteItem[]>([]);
    const [loading, setLoading] = useState(uid !== null);
    const [confirmDelete, setConfirmDelete] = useState<string | null>(null);
    const [removing, setRemoving] = useState<string | null>(null);
    const generation = useRef(0);
    const removingRef = useRef<string | null>(null);
    const confirmTimer = useRef<number | undefined>(undefined);

    const reload = useCallback(() => {
        generation.current += 1;
        const mine = generation.current;
        if (uid === null) {
            setItems([]);
            setLoading(false);
            return;
        }
        setLoading(true);
        invokeUserWebsiteApiLocalList()
            .then(
                (answer) => {
                    if (generation.current === mine) {
                        setItems(Array.isArray(answer?.items) ? answer.items : []);
                    }
                },
                (error: unknown) => {
                    console.warn('[mySites] 拉取失败', error);
                    if (generation.current === mine) setItems([]);
                },
            )
            .finally(() => {
                if (generation.current === mine) setLoading(false);
            });
    }, [uid]);

    useEffect(() => {
        reload();
    }, [reload]);

    useEffect(() => () => window.clearTimeout(confirmTimer.current), []);

    const askRemove = useCallback((id: string) => {
        window.clearTimeout(confirmTimer.current);
        setConfirmDelete(id);
        confirmTimer.current = window.setTimeout(() => {
            setConfirmDelete((current) => (current === id ? null : current));
        }, CONFIRM_DELETE_MS);
    }, []);

    const confirmRemove = useCallback(async (id: string) => {
        if (removingRef.current !== null) return;
        removingRef.current = id;
        setRemoving(id);
        try {
            await invokeUserWebsiteApiLocalRemove(id);
            setItems((list) => list.filter((item) => item.id !== id));
            window.clearTimeout(confirmTimer.current);
            setConfirmDelete(null);
            showToast('已从我的站点移除');
        } catch (error) {
            showToast(describeNativeError(error));
        } finally {
            removingRef.current = null;
            setRemoving(null);
        }
    }, []);

    return { items, loading, confirmDelete, removing, reload, askRemove, confirmRemove };
}
