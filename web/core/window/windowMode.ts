import type { UiState } from '../stores/uiStore';
import {
    currentMonitor,
    setWindowMaxSize,
    setWindowMinSize,
    setWindowPosition,
    setWindowResizable,
    setWindowSize,
    windowOuterPosition,
    windowOuterSize,
    windowScaleFactor,
} from '../shell/window';

// The page owns its window's size. All sizes here are logical pixels.
export type WindowMode = 'none' | 'login' | 'account' | 'news' | 'panel';

export const BAR_WIDTH = 466;
export const BAR_HEIGHT = 76;
export const LOGIN_SIZE = { width: 466, height: 418 } as const;
export const ACCOUNT_SIZE = { width: 466, height: 618 } as const;
export const PANEL_MIN_HEIGHT = 248;
export const PANEL_MAX_WIDTH = 1200;
export const DEFAULT_PANEL_MAX_HEIGHT = 548;
const MONITOR_SHARE = 0.9;
const TALLEST_PANEL = 1600;

export const ECHO_ON_APPLY_MS = 420;
export const ECHO_WHEN_IN_PLACE_MS = 200;
export const ECHO_AFTER_RESIZE_MS = 280;
const SIZE_TOLERANCE = 2;

// Mode changes overlap; only the newest one may finish, the others stop at their next check.
let generation = 0;
// Resize events reported before this time (Unix ms) are the controller's own.
let echoDeadline = 0;
// Where the bar stood when a panel or menu grew the window from it. A window manager keeps a
// window that grows past the bottom of the screen on it by moving it up; when the window shrinks
// back to the bar, the bar returns here, unless the user has moved the window since.
let barPlace: { x: number; y: number } | null = null;
// The window's size as last set or reported (logical), and the panel maximum height last read:
// a mode that changes the size sends it at once, ahead of the answers that confirm it.
let knownSize: WindowSize | null = null;
let knownPanelMaxHeight = DEFAULT_PANEL_MAX_HEIGHT;

export interface WindowSize {
    width: number;
    height: number;
}

export interface ModeRequest extends WindowSize {
    mode: WindowMode;
}

interface Limits {
    resizable: boolean;
    min: WindowSize;
    max: WindowSize;
}

export const clamp = (value: number, low: number, high: number) =>
    Math.min(high, Math.max(low, value));

const isPanelMode = (mode: WindowMode) => mode === 'news' || mode === 'panel';

function limitsOf(mode: WindowMode, panelMaxHeight: number): Limits {
    switch (mode) {
        case 'none': {
            const size = { width: BAR_WIDTH, height: BAR_HEIGHT };
            return { resizable: false, min: size, max: size };
        }
        case 'login':
            return { resizable: false, min: LOGIN_SIZE, max: LOGIN_SIZE };
        case 'account':
            return { resizable: false, min: ACCOUNT_SIZE, max: ACCOUNT_SIZE };
        case 'news':
            return {
                resizable: true,
                min: { width: BAR_WIDTH, height: PANEL_MIN_HEIGHT },
                max: { width: BAR_WIDTH, height: panelMaxHeight },
            };
        case 'panel':
            return {
                resizable: true,
                min: { width: BAR_WIDTH, height: PANEL_MIN_HEIGHT },
                max: { width: PANEL_MAX_WIDTH, height: panelMaxHeight },
            };
    }
}

/** The parts of the page's state the window mode follows. */
export const MODE_FIELDS = [
    'activePanel',
    'isOccupationPickerOpen',
    'isLoginPanelOpen',
    'isAccountMenuOpen',
    'expandedWidth',
    'expandedHeight',
] as const satisfies readonly (keyof UiState)[];

export type ModeState = Pick<UiState, (typeof MODE_FIELDS)[number]>;

/** The window mode the open view calls for; the first match wins. */
export function modeForState(state: ModeState): ModeRequest {
    const { activePanel } = state;
    if (activePanel !== 'none' || state.isOccupationPickerOpen) {
        return {
            mode: activePanel === 'news' ? 'news' : 'panel',
            width: state.expandedWidth,
            height: state.expandedHeight,
        };
    }
    if (state.isLoginPanelOpen) return { mode: 'login', ...LOGIN_SIZE };
    if (state.isAccountMenuOpen) return { mode: 'account', ...ACCOUNT_SIZE };
    return { mode: 'none', width: BAR_WIDTH, height: BAR_HEIGHT };
}

/** 90 % of the monitor's work area, within 248..1600; 548 when the monitor is unknown. */
export async function computePanelMaxHeight(): Promise<number> {
    try {
        const monitor = await currentMonitor();
        const height = monitor?.workArea?.size?.height;
        const scale = monitor?.scaleFactor;
        if (typeof height !== 'number' || typeof scale !== 'number' || !(scale > 0)) {
            return DEFAULT_PANEL_MAX_HEIGHT;
        }
        const logical = height / scale;
        if (!Number.isFinite(logical)) return DEFAULT_PANEL_MAX_HEIGHT;
        const max = clamp(Math.floor(logical * MONITOR_SHARE), PANEL_MIN_HEIGHT, TALLEST_PANEL);
        knownPanelMaxHeight = max;
        return max;
    } catch {
        return DEFAULT_PANEL_MAX_HEIGHT;
    }
}

/** The size `applyWindowMode` brings the window to. */
export function targetSize(
    mode: WindowMode,
    width: number,
    height: number,
    panelMaxHeight: number,
): WindowSize {
    switch (mode) {
        case 'none':
            return { width: BAR_WIDTH, height: BAR_HEIGHT };
        case 'login':
            return { ...LOGIN_SIZE };
        case 'account':
            return { ...ACCOUNT_SIZE };
        case 'news':
        case 'panel': {
            const wanted = Number.isFinite(width) ? Math.round(width) : BAR_WIDTH;
            const tall = height > 0 && Number.isFinite(height) ? Math.round(height) : 48;
            return {
                width: mode === 'news' ? BAR_WIDTH : clamp(wanted, BAR_WIDTH, PANEL_MAX_WIDTH),
                height: clamp(tall, PANEL_MIN_HEIGHT, panelMaxHeight),
            };
        }
    }
}

export function suppressResizeEcho(ms: number): void {
    echoDeadline = Math.max(echoDeadline, Date.now() + ms);
}

export function isResizeEchoSuppressed(): boolean {
    return Date.now() < echoDeadline;
}

/** Forgets the page-wide counters; for tests that start from a fresh page. */
export function resetWindowModeState(): void {
    generation = 0;
    echoDeadline = 0;
    barPlace = null;
    knownSize = null;
    knownPanelMaxHeight = DEFAULT_PANEL_MAX_HEIGHT;
}

/** The user moves the window: where it ends is the bar's place from now on. */
export function forgetBarPlace(): void {
    barPlace = null;
}

/** The window reported a size the controller did not give it (logical). */
export function noteWindowSize(size: WindowSize): void {
    knownSize = { ...size };
}

const near = (a: WindowSize, b: WindowSize) =>
    Math.abs(a.width - b.width) <= SIZE_TOLERANCE &&
    Math.abs(a.height - b.height) <= SIZE_TOLERANCE;

class Superseded {}

/**
 * Brings the window to the mode's size and limits; never rejects. The window service carries out
 * calls in the order they are sent, so nothing waits for an answer it does not need: the window's
 * place is read first, a size the window does not have yet goes right behind it while the page
 * still renders what asked for it, and the other reads follow. The reads describe the window
 * before that change.
 */
export async function applyWindowMode(mode: WindowMode, width: number, height: number) {
    const mine = ++generation;
    suppressResizeEcho(ECHO_ON_APPLY_MS);
    const current = () => {
        if (generation !== mine) throw new Superseded();
    };
    // Sent without waiting; a failure among them ends the call at its next wait.
    const sent: Promise<unknown>[] = [];
    const send = (call: () => Promise<unknown>) => {
        const pending = call();
        pending.catch(() => undefined);
        sent.push(pending);
    };
    const answered = async () => {
        await Promise.all(sent);
        current();
    };
    const resize = (size: WindowSize) => {
        // Open the limits first: the old ones would hold the window at the old size.
        send(() => setWindowResizable(true));
        send(() => setWindowMinSize({ width: BAR_WIDTH, height: 1 }));
        send(() => setWindowMaxSize(null));
        send(() => setWindowSize(size.width, size.height));
    };

    try {
        // Ahead of a new size, which the window manager may answer by moving the window; the size
        // it had is the one already known when a new one goes out at once.
        const place = windowOuterPosition();
        const before = knownSize;
        const guess = targetSize(mode, width, height, knownPanelMaxHeight);
        const early = before !== null && !near(before, guess) ? guess : null;
        // Back at the bar, the bar returns to its place right behind the size, so that no frame
        // shows it where the window manager had moved the panel; a place noted by a mode this one
        // overtook goes once the reads are answered.
        const returnToBar = () => {
            if (mode !== 'none' || barPlace === null) return;
            const place = barPlace;
            barPlace = null;
            send(() => setWindowPosition(place.x, place.y));
        };
        if (early) {
            resize(early);
            knownSize = early;
            returnToBar();
        }
        const [panelMaxHeight, scale, position, size] = await Promise.all([
            isPanelMode(mode) ? computePanelMaxHeight() : DEFAULT_PANEL_MAX_HEIGHT,
            windowScaleFactor(),
            place,
            early ? null : windowOuterSize(),
        ]);
        const ratio = scale > 0 ? scale : 1;
        const logical = {
            x: position.x / ratio,
            y: position.y / ratio,
            ...(size ? { width: size.width / ratio, height: size.height / ratio } : before!),
        };
        // Noted even when a newer mode took over: it may already have grown the window, and the
        // bar's place is in these reads alone. The first place noted holds until the bar returns,
        // since a grown window can be back at the bar's size in a place the window manager chose.
        const bar = { width: BAR_WIDTH, height: BAR_HEIGHT };
        if (mode !== 'none' && near(logical, bar)) barPlace ??= { x: logical.x, y: logical.y };
        await answered();
        const target = targetSize(mode, width, height, panelMaxHeight);
        const limits = limitsOf(mode, panelMaxHeight);
        const applyLimits = () => {
            send(() => setWindowResizable(limits.resizable));
            send(() => setWindowMinSize(limits.min));
            send(() => setWindowMaxSize(limits.max));
        };

        if (!early && near(logical, target)) {
            applyLimits();
            await answered();
            knownSize = { width: logical.width, height: logical.height };
            suppressResizeEcho(ECHO_WHEN_IN_PLACE_MS);
            return;
        }

        if (!early || early.width !== target.width || early.height !== target.height) {
            resize(target);
            knownSize = target;
            returnToBar();
            await answered();
        }
        returnToBar();
        applyLimits();
        await answered();
        suppressResizeEcho(ECHO_AFTER_RESIZE_MS);
    } catch (reason) {
        // superseded by a newer mode, or the window service failed: either way nothing to do,
        // but after a failure the window's size is not known any more
        if (!(reason instanceof Superseded)) knownSize = null;
    }
}
