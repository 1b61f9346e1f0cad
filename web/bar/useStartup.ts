import { useEffect, useRef } from 'react';
import { invokeSettingsPing } from '../core/commands/settingsPing';
import { hydrateStores } from '../core/hydrateStores';
import { showFirstWindow } from '../core/showFirstWindow';
import { useAuthStore } from '../core/stores/authStore';
import { useUiStore } from '../core/stores/uiStore';

async function startStores(): Promise<void> {
    await hydrateStores();
    await invokeSettingsPing().catch(() => undefined);
    await useAuthStore.getState().init();
}

// `?zemloPreview=newspaper|account` opens a view at start, for looking at it in isolation.
function openPreview(search: string): void {
    const preview = new URLSearchParams(search).get('zemloPreview');
    const ui = useUiStore.getState();
    if (preview === 'newspaper') {
        ui.setExpandedSize(466, 548);
        ui.openPanel('news');
    } else if (preview === 'account') {
        ui.openAccountMenu();
    }
}

export function useStartup(): void {
    // A ref survives the development-mode remount, so the stores start once per page.
    const started = useRef(false);
    useEffect(() => openPreview(window.location.search), []);

    // The stores, the settings ping and the session (and after it the profile) start once the
    // bar's first frame is painted, so none of their work stands before it.
    useEffect(
        () =>
            showFirstWindow(() => {
                if (started.current) return;
                started.current = true;
                void startStores();
            }),
        [],
    );
}
