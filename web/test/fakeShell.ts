import type { ZemloIpc } from '../core/bridge';

export type CommandHandler = (args: Record<string, unknown>) => unknown;

export interface ShellCall {
    cmd: string;
    args: Record<string, unknown>;
}

export interface FakeShell {
    /** Every invoke, in order, with the arguments as the native side would receive them. */
    readonly calls: ShellCall[];
    /** Answers `cmd` with the handler's result; what it throws or rejects with is the rejection. */
    handle(cmd: string, handler: CommandHandler): void;
    answer(cmd: string, value: unknown): void;
    reject(cmd: string, reason: unknown): void;
    commands(): string[];
    /** Delivers a shell event to the page's listeners, synchronously. */
    emit(event: string, payload?: unknown): void;
    listenerCount(event: string): number;
    uninstall(): void;
}

type ShellTarget = Pick<Window, '__ZEMLO_SHELL__' | '__zemloIpc' | '__zemloFirstShow'>;

// Values cross the real bridge as JSON, so the fake copies them the same way: a test then
// sees exactly what survives serialisation (no undefined members, no functions).
function viaJson(value: unknown): unknown {
    return value === undefined ? null : JSON.parse(JSON.stringify(value));
}

export function installFakeShell(target: ShellTarget = window): FakeShell {
    const handlers = new Map<string, CommandHandler>();
    const listeners = new Map<number, { event: string; handler: (payload: unknown) => void }>();
    const calls: ShellCall[] = [];
    let nextListenerId = 1;

    const ipc: ZemloIpc = {
        invoke(cmd, args = {}) {
            const sent = viaJson(args) as Record<string, unknown>;
            calls.push({ cmd, args: sent });
            const handler = handlers.get(cmd);
            if (!handler) return Promise.reject(`Command ${cmd} not found`);
            return new Promise((resolve) => resolve(handler(sent))).then(viaJson);
        },
        listen(event, handler) {
            const id = nextListenerId++;
            listeners.set(id, { event, handler });
            return id;
        },
        unlisten(id) {
            listeners.delete(id);
        },
    };

    const previous = { shell: target.__ZEMLO_SHELL__, ipc: target.__zemloIpc };
    target.__ZEMLO_SHELL__ = true;
    target.__zemloIpc = ipc;
    // Each installed shell is a fresh page: nothing has asked for its window yet.
    delete target.__zemloFirstShow;

    return {
        calls,
        handle(cmd, handler) {
            handlers.set(cmd, handler);
        },
        answer(cmd, value) {
            handlers.set(cmd, () => value);
        },
        reject(cmd, reason) {
            handlers.set(cmd, () => Promise.reject(reason));
        },
        commands() {
            return calls.map((call) => call.cmd);
        },
        emit(event, payload) {
            for (const listener of [...listeners.values()]) {
                if (listener.event === event) listener.handler(viaJson(payload));
            }
        },
        listenerCount(event) {
            return [...listeners.values()].filter((listener) => listener.event === event).length;
        },
        uninstall() {
            if (previous.shell === undefined) delete target.__ZEMLO_SHELL__;
            else target.__ZEMLO_SHELL__ = previous.shell;
            if (previous.ipc === undefined) delete target.__zemloIpc;
            else target.__zemloIpc = previous.ipc;
            delete target.__zemloFirstShow;
        },
    };
}
