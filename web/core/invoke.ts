import { getBridge } from './bridge';

export type CommandArgs = Record<string, unknown>;

export function isDesktopShell(): boolean {
    if (typeof window === 'undefined') return false;
    return window.__ZEMLO_SHELL__ === true || window.__zemloIpc !== undefined;
}

// Callers show or compare the rejection text itself, so whatever the bridge throws is
// flattened to a plain string here, once.
export function errorText(reason: unknown): string {
    if (typeof reason === 'string') return reason;
    if (reason instanceof Error) return reason.message || reason.name;
    if (reason !== null && typeof reason === 'object') {
        const { message } = reason as { message?: unknown };
        if (typeof message === 'string') return message;
        try {
            const json = JSON.stringify(reason);
            if (json !== undefined) return json;
        } catch {
            // fall through to String()
        }
    }
    return String(reason);
}

export function invokeCommand<T = unknown>(cmd: string, args: CommandArgs = {}): Promise<T> {
    const bridge = getBridge();
    if (!bridge) {
        return Promise.reject(`不在桌面程序中运行，无法调用 ${cmd}`);
    }
    let pending: Promise<unknown>;
    try {
        pending = bridge.invoke(cmd, args);
    } catch (reason) {
        return Promise.reject(errorText(reason));
    }
    return Promise.resolve(pending).then(
        (answer) => answer as T,
        (reason: unknown) => Promise.reject(errorText(reason)),
    );
}
