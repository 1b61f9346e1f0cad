import { useEffect, useRef } from 'react';
import { isWindowsAgent } from '../../core/browser/browserChoice';
import { isDesktopShell } from '../../core/invoke';
import { onWindowFocusChanged } from '../../core/shell/window';
import { useAuthStore } from '../../core/stores/authStore';
import { FONT_SIZE_EVENT, PANEL_COLOR_EVENT } from '../../core/theme/preferences';
import { buildAppMenu, type AppMenu } from './appMenu';

// Built once per page and refreshed from then on, never rebuilt.
let menu: Promise<AppMenu | null> | null = null;

function installedMenu(): Promise<AppMenu | null> {
    menu ??= buildAppMenu().catch((error: unknown) => {
        console.warn('[menu] 安装失败', error);
        return null;
    });
    return menu;
}

/** The application menu with the account menu's settings, where the system shows one. */
export function useAppMenu(): void {
    const uid = useAuthStore((s) => s.user?.uid ?? null);
    const wanted = isDesktopShell() && !isWindowsAgent();

    useEffect(() => {
        if (!wanted) return;
        void installedMenu();
        const refreshPersonal = () =>
            void installedMenu().then((m) => m?.refreshPersonal().catch(() => undefined));
        const stopFocus = onWindowFocusChanged((focused) => {
            if (focused) void installedMenu().then((m) => m?.refreshBrowsers());
        });
        window.addEventListener(PANEL_COLOR_EVENT, refreshPersonal);
        window.addEventListener(FONT_SIZE_EVENT, refreshPersonal);
        return () => {
            stopFocus();
            window.removeEventListener(PANEL_COLOR_EVENT, refreshPersonal);
            window.removeEventListener(FONT_SIZE_EVENT, refreshPersonal);
        };
    }, [wanted]);

    // The menu is built with the user of the moment; later users refresh it.
    const builtFor = useRef(uid);
    useEffect(() => {
        if (!wanted || builtFor.current === uid) return;
        builtFor.current = uid;
        void installedMenu().then((m) => m?.refreshPersonal().catch(() => undefined));
    }, [wanted, uid]);
}
