import { Suspense, useEffect, useState } from 'react';
import { useCatalogStore } from '../core/catalog/catalogStore';
import { KeySink } from '../core/focus/KeySink';
import { useGlobalShortcut } from '../core/focus/useGlobalShortcut';
import { Loaded, preloadable, preloadWhenIdle } from '../core/loadable';
import { MAIN_WINDOW_LABEL } from '../core/shell/window';
import { layOutTypeFaces } from '../core/theme/typeFaces';
import { useAuthStore } from '../core/stores/authStore';
import { useToastStore } from '../core/stores/toastStore';
import { shownPanel, useUiStore } from '../core/stores/uiStore';
import { useWindowSizing } from '../core/window/useWindowSizing';
import { useAppMenu } from './account/useAppMenu';
import { FloatingBar } from './FloatingBar';
import { preloadPanels } from './panels/registry';
import { usePanelViews, useSlideDirection, useUserFontSize } from './usePanelLifecycle';
import { useProfileSync } from './useProfileSync';
import { useStartup } from './useStartup';
import { useUpdateBanner } from './useUpdateBanner';

// The layers carry the motion library and every dialog; the empty bar needs none of them, so
// they load once the bar is up and the page idles, or the first time something is to show
// there, and stay from then on.
const Layers = preloadable(() => import('./Layers'));

// A panel's first opening after a launch costs about twice a later one, most of it in the
// window's first growth with a panel in the page. One opening rehearsed while the page idles,
// once the panels' code is there, pays that ahead: the panel is drawn hidden and the window grows
// with only the bar's area shown (`followWindowMode`); a real opening takes over at once.
const OPENING_REHEARSAL_MS = 400;

function rehearseOpening(): Promise<void> {
    if (!useUiStore.getState().rehearsePanel('memo')) return Promise.resolve();
    return new Promise((resolve) => {
        window.setTimeout(() => {
            useUiStore.getState().endPanelRehearsal();
            resolve();
        }, OPENING_REHEARSAL_MS);
    });
}

// What a click may open, loaded ahead while nothing else happens. The layers are drawn, empty,
// as soon as their code is there, so a panel's first opening draws the panel alone.
function usePreloadWhenIdle(): boolean {
    const [layersLoaded, setLayersLoaded] = useState(false);
    useEffect(() => {
        const layers = () => Layers.preload().then(() => setLayersLoaded(true));
        return preloadWhenIdle([layers, layOutTypeFaces, ...preloadPanels, rehearseOpening]);
    }, []);
    return layersLoaded;
}

function useLayersWanted(wanted: boolean): boolean {
    const [once, setOnce] = useState(false);
    if (wanted && !once) setOnce(true);
    return once || wanted;
}

async function signOut(): Promise<void> {
    useUiStore.getState().closeAccountMenu();
    try {
        await useAuthStore.getState().logout();
        useCatalogStore.getState().setBookmarks([]);
    } catch {
        // still signed in; the menu can be opened again
    }
}

// While the account menu shows, Escape closes it (also where the key routing stays out).
function useAccountMenuEscape(open: boolean): void {
    useEffect(() => {
        if (!open) return;
        const onKey = (event: KeyboardEvent) => {
            if (event.key === 'Escape') useUiStore.getState().closeAccountMenu();
        };
        window.addEventListener('keydown', onKey);
        return () => window.removeEventListener('keydown', onKey);
    }, [open]);
}

export function App() {
    useGlobalShortcut();
    useWindowSizing();
    useAppMenu();
    useStartup();
    useProfileSync();
    useUserFontSize();
    const layersLoaded = usePreloadWhenIdle();
    const banner = useUpdateBanner();

    const activePanel = useUiStore(shownPanel);
    const loginOpen = useUiStore((s) => s.isLoginPanelOpen);
    const accountOpen = useUiStore((s) => s.isAccountMenuOpen);
    const pickerOpen = useUiStore((s) => s.isOccupationPickerOpen);
    const toast = useToastStore((s) => s.text);
    usePanelViews(activePanel);
    useAccountMenuEscape(accountOpen);
    const direction = useSlideDirection(activePanel);

    const somethingOpen = activePanel !== 'none' || loginOpen || accountOpen || pickerOpen;
    const barAtLeft =
        !somethingOpen ||
        activePanel === 'category' ||
        activePanel === 'tools' ||
        activePanel === 'news';
    const layers = useLayersWanted(
        layersLoaded || somethingOpen || banner.version !== null || toast !== null,
    );

    return (
        <div
            data-window={MAIN_WINDOW_LABEL}
            data-zemlo-shell=""
            tabIndex={-1}
            className="relative h-full w-full overflow-hidden bg-transparent outline-none"
        >
            <KeySink />
            <div
                data-zemlo-bar=""
                className={`absolute top-2 z-40 w-[450px] ${
                    barAtLeft ? 'left-2' : 'left-1/2 -translate-x-1/2'
                }`}
            >
                <FloatingBar />
            </div>
            {layers && (
                <Loaded code={Layers}>
                    <Suspense fallback={null}>
                        <Layers banner={banner} direction={direction} onSignOut={signOut} />
                    </Suspense>
                </Loaded>
            )}
        </div>
    );
}
