import { getBridge } from '../bridge';

/** Listens to a shell event; returns the function that stops listening. Outside the shell: none. */
export function listenShell<T = unknown>(event: string, handler: (payload: T) => void): () => void {
    const bridge = getBridge();
    if (!bridge) return () => undefined;
    let id: number;
    try {
        id = bridge.listen(event, (payload) => handler(payload as T));
    } catch {
        return () => undefined;
    }
    return () => {
        try {
            bridge.unlisten(id);
        } catch {
            // the bridge is gone with the page
        }
    };
}
