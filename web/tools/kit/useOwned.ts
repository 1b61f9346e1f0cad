import { useCallback, useEffect, useRef } from 'react';

interface Disposable {
    dispose(): void;
}

/**
 * What a tool keeps while it is open, such as its worker's client: made on first use, disposed
 * when the tool closes. A file can be chosen the moment the tool's input is on the page, before
 * its effects have run, so it is not made in an effect. The getter answers null once the tool
 * has closed.
 */
export function useOwned<T extends Disposable>(make: () => T): () => T | null {
    const held = useRef({ value: null as T | null, closed: false, make });
    useEffect(() => {
        const own = held.current;
        // a development remount opens it again
        own.closed = false;
        return () => {
            own.closed = true;
            own.value?.dispose();
            own.value = null;
        };
    }, []);
    return useCallback(() => {
        const own = held.current;
        return own.closed ? null : (own.value ??= own.make());
    }, []);
}
