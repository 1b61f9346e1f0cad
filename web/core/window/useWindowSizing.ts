import { useEffect, useLayoutEffect } from 'react';
import { isDesktopShell } from '../invoke';
import {
    onWindowResized,
    setWindowShownArea,
    windowScaleFactor,
    type PhysicalSize,
} from '../shell/window';
import { useUiStore, type UiState } from '../stores/uiStore';
import {
    ACCOUNT_SIZE,
    applyWindowMode,
    BAR_HEIGHT,
    BAR_WIDTH,
    clamp,
    computePanelMaxHeight,
    isResizeEchoSuppressed,
    LOGIN_SIZE,
    MODE_FIELDS,
    modeForState,
    noteWindowSize,
    PANEL_MAX_WIDTH,
    PANEL_MIN_HEIGHT,
} from './windowMode';

/** Once at start: the stored panel size within the limits of this monitor. */
export async function clampStoredExpandedSize(): Promise<void> {
    const maxHeight = await computePanelMaxHeight();
    const { expandedWidth, expandedHeight, setExpandedSize } = useUiStore.getState();
    const width = clamp(expandedWidth, BAR_WIDTH, PANEL_MAX_WIDTH);
    const height = clamp(expandedHeight, PANEL_MIN_HEIGHT, maxHeight);
    if (width !== expandedWidth || height !== expandedHeight) setExpandedSize(width, height);
}

/** A resize the controller did not cause: the user dragged an edge, or something else moved it. */
export async function handleWindowResized(physical: PhysicalSize): Promise<void> {
    if (isResizeEchoSuppressed()) return;
    let scale = 1;
    try {
        const reported = await windowScaleFactor();
        if (reported > 0) scale = reported;
    } catch {
        // read the size as it came
    }
    const width = Math.round(physical.width / scale);
    const height = Math.round(physical.height / scale);
    noteWindowSize({ width, height });
    const ui = useUiStore.getState();
    // The window grown for a rehearsal is the page's own doing.
    if (ui.panelRehearsal) return;

    if (ui.activePanel !== 'none' || ui.isOccupationPickerOpen) {
        const storedWidth =
            ui.activePanel === 'news' ? BAR_WIDTH : clamp(width, BAR_WIDTH, PANEL_MAX_WIDTH);
        ui.setExpandedSize(storedWidth, Math.max(height, PANEL_MIN_HEIGHT));
        const maxHeight = await computePanelMaxHeight();
        const after = useUiStore.getState();
        if (after.expandedHeight > maxHeight) after.setExpandedSize(after.expandedWidth, maxHeight);
        return;
    }
    if (ui.isLoginPanelOpen) {
        await applyWindowMode('login', LOGIN_SIZE.width, LOGIN_SIZE.height);
        return;
    }
    if (ui.isAccountMenuOpen) {
        await applyWindowMode('account', ACCOUNT_SIZE.width, ACCOUNT_SIZE.height);
        return;
    }
    if (Math.abs(width - BAR_WIDTH) > 1 || Math.abs(height - BAR_HEIGHT) > 1) {
        await applyWindowMode('none', BAR_WIDTH, BAR_HEIGHT);
    }
}

// What the window follows: the open view, and whether it is only rehearsed.
const FOLLOWED_FIELDS = [...MODE_FIELDS, 'panelRehearsal'] as const;
type FollowedState = Pick<UiState, (typeof FOLLOWED_FIELDS)[number]>;

/**
 * Applies the mode of the open view now and on every change of it, from the store change itself:
 * the window grows while the page renders what opened, and a panel never shows cut off by the
 * old window size. A rehearsed panel grows the window too, its first growth being the costly one,
 * but only the bar's area shows and takes input until the window is back at the bar's size or a
 * real view takes over.
 */
export function followWindowMode(): () => void {
    let last: FollowedState | null = null;
    let barOnly = false;
    let applied = 0;
    const showBarOnly = (only: boolean) => {
        barOnly = only;
        setWindowShownArea(only ? { width: BAR_WIDTH, height: BAR_HEIGHT } : null).catch(
            () => undefined,
        );
    };
    const apply = (state: FollowedState) => {
        if (last && FOLLOWED_FIELDS.every((field) => state[field] === last?.[field])) return;
        last = state;
        const request = modeForState(state);
        // The window service carries out calls in order: the shown area changes ahead of the size.
        if (state.panelRehearsal && !barOnly) showBarOnly(true);
        else if (!state.panelRehearsal && barOnly && request.mode !== 'none') showBarOnly(false);
        const mine = ++applied;
        void applyWindowMode(request.mode, request.width, request.height).then(() => {
            if (barOnly && mine === applied && request.mode === 'none') showBarOnly(false);
        });
    };
    apply(useUiStore.getState());
    return useUiStore.subscribe(apply);
}

/** The page root's window sizing: the open view decides the window's size and limits. */
export function useWindowSizing(): void {
    useEffect(() => {
        if (!isDesktopShell()) return;
        void clampStoredExpandedSize();
        return onWindowResized((size) => void handleWindowResized(size));
    }, []);

    useLayoutEffect(() => {
        if (!isDesktopShell()) return;
        return followWindowMode();
    }, []);
}
