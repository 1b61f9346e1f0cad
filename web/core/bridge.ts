// The globals the desktop shell injects before any page script runs.
export interface ZemloIpc {
    invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
    listen(event: string, handler: (payload: unknown) => void): number;
    unlisten(id: number): void;
}

declare global {
    interface Window {
        __ZEMLO_SHELL__?: boolean;
        __zemloIpc?: ZemloIpc;
        /** The page's request to show its window, made once by whichever script asks first. */
        __zemloFirstShow?: Promise<unknown>;
        /** Where the catalogue is fetched from when the shell was told to move it. */
        __ZEMLO_CATALOG_URL__?: string;
    }
}

export function getBridge(): ZemloIpc | undefined {
    return typeof window === 'undefined' ? undefined : window.__zemloIpc;
}
