import type { FakeShell } from './fakeShell';

export interface Size {
    width: number;
    height: number;
}

export interface Point {
    x: number;
    y: number;
}

export interface FakeWindowOptions {
    /** Device pixels per logical pixel. */
    scale?: number;
    /** Logical. */
    position?: Point;
    /** Logical. */
    size?: Size;
    /** Logical height of the monitor's work area; null: the monitor cannot be read. */
    workAreaHeight?: number | null;
    /** Like a real window, report each size change as a resize event, this many ms later. */
    echoDelayMs?: number | null;
    /** Called with the logical size after every change. */
    onResize?(size: Size): void;
    /** Like a window manager, move the window up when it would reach below the work area. */
    keepsOnScreen?: boolean;
}

export interface FakeWindowState {
    position: Point;
    size: Size;
    min: Size | null;
    max: Size | null;
    resizable: boolean;
    /** What shows of the window from its top-left corner; null: all of it. */
    shownArea: Size | null;
}

export interface FakeWindow {
    readonly state: FakeWindowState;
    /** Arguments of every set_size and set_position, in order. */
    readonly sizeRequests: Size[];
    readonly positionRequests: Point[];
    /** The user drags an edge: the window takes the size (within its limits) and says so. */
    userResize(size: Size): void;
    /** The user moves the window (logical). */
    userMove(point: Point): void;
}

const readSize = (args: Record<string, unknown>): Size | null =>
    typeof args.width === 'number' && typeof args.height === 'number'
        ? { width: args.width, height: args.height }
        : null;

/**
 * A window behind the fake shell's window service: it keeps its size and limits as a real one
 * does (limits hold the size in), answers in physical pixels and reports resizes as events.
 */
export function installFakeWindow(shell: FakeShell, options: FakeWindowOptions = {}): FakeWindow {
    const scale = options.scale ?? 1;
    const state: FakeWindowState = {
        position: { ...(options.position ?? { x: 12, y: 12 }) },
        size: { ...(options.size ?? { width: 466, height: 76 }) },
        min: null,
        max: null,
        resizable: true,
        shownArea: null,
    };
    const sizeRequests: Size[] = [];
    const positionRequests: Point[] = [];
    const workAreaHeight = options.workAreaHeight === undefined ? 1040 : options.workAreaHeight;
    const echoDelay = options.echoDelayMs === undefined ? 30 : options.echoDelayMs;

    const bounded = (size: Size): Size => ({
        width: Math.min(state.max?.width ?? Infinity, Math.max(state.min?.width ?? 0, size.width)),
        height: Math.min(
            state.max?.height ?? Infinity,
            Math.max(state.min?.height ?? 0, size.height),
        ),
    });
    const keepOnScreen = () => {
        if (!options.keepsOnScreen || workAreaHeight === null) return;
        const overhang = state.position.y + state.size.height - workAreaHeight;
        if (overhang > 0) {
            state.position = { ...state.position, y: Math.max(0, state.position.y - overhang) };
        }
    };
    const resizeTo = (size: Size) => {
        const next = bounded(size);
        if (next.width === state.size.width && next.height === state.size.height) return;
        state.size = next;
        keepOnScreen();
        options.onResize?.({ ...next });
        if (echoDelay === null) return;
        const physical = { width: next.width * scale, height: next.height * scale };
        setTimeout(() => shell.emit('window:resized', physical), echoDelay);
    };

    shell.answer('plugin:window|scale_factor', scale);
    shell.handle('plugin:window|outer_position', () => ({
        x: state.position.x * scale,
        y: state.position.y * scale,
    }));
    shell.handle('plugin:window|outer_size', () => ({
        width: state.size.width * scale,
        height: state.size.height * scale,
    }));
    shell.handle('plugin:window|current_monitor', () =>
        workAreaHeight === null
            ? null
            : {
                  name: 'fake',
                  position: { x: 0, y: 0 },
                  size: { width: 1920 * scale, height: (workAreaHeight + 40) * scale },
                  workArea: {
                      position: { x: 0, y: 0 },
                      size: { width: 1920 * scale, height: workAreaHeight * scale },
                  },
                  scaleFactor: scale,
              },
    );
    shell.handle('plugin:window|set_size', (args) => {
        const size = readSize(args);
        if (!size) throw 'invalid args `value` for command `set_size`';
        sizeRequests.push(size);
        resizeTo(size);
        return null;
    });
    shell.handle('plugin:window|set_position', (args) => {
        const point = { x: Number(args.x), y: Number(args.y) };
        positionRequests.push(point);
        state.position = point;
        keepOnScreen();
        return null;
    });
    shell.handle('plugin:window|set_min_size', (args) => {
        state.min = readSize(args);
        resizeTo(state.size);
        return null;
    });
    shell.handle('plugin:window|set_max_size', (args) => {
        state.max = readSize(args);
        resizeTo(state.size);
        return null;
    });
    shell.handle('plugin:window|set_shown_area', (args) => {
        state.shownArea = readSize(args);
        return null;
    });
    shell.handle('plugin:window|set_resizable', (args) => {
        state.resizable = args.value === true;
        return null;
    });
    const accepted = ['show', 'unminimize', 'set_focus', 'start_dragging', 'start_resize_dragging'];
    for (const command of accepted) shell.answer(`plugin:window|${command}`, null);

    return {
        state,
        sizeRequests,
        positionRequests,
        userResize(size) {
            resizeTo(size);
        },
        userMove(point) {
            state.position = { ...point };
        },
    };
}
