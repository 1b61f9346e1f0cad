import { useMemo, useRef, useState } from 'react';

export interface DraftActions {
    set(key: string, text: string): void;
    /** Removes the draft and gives it back; undefined when there was none. */
    take(key: string): string | undefined;
    /** The drafts as they are now, also before the next render. */
    current(): ReadonlyMap<string, string>;
}

/**
 * Texts being edited, by record key: the map to render from and actions that stay the same
 * for the life of the component. A leave and an unmount may both reach for one draft in a
 * turn; the synchronous copy gives it to the first only.
 */
export function useDrafts(): [ReadonlyMap<string, string>, DraftActions] {
    const [drafts, setDrafts] = useState<ReadonlyMap<string, string>>(() => new Map());
    const latest = useRef(drafts);
    const actions = useMemo<DraftActions>(() => {
        const replace = (next: ReadonlyMap<string, string>) => {
            latest.current = next;
            setDrafts(next);
        };
        return {
            set(key, text) {
                replace(new Map(latest.current).set(key, text));
            },
            take(key) {
                const text = latest.current.get(key);
                if (text === undefined) return undefined;
                const next = new Map(latest.current);
                next.delete(key);
                replace(next);
                return text;
            },
            current: () => latest.current,
        };
    }, []);
    return [drafts, actions];
}
