import { useEffect, useRef } from 'react';
import { invokeSettingsPing } from '../core/commands/settingsPing';
import { hydrateStores } from '../core/hydrateStores';
import { showFirstWindow } from '../core/showFirstWindow';
import { useAuthStore } from '../core/stores/authStore';

async function startStores(): Promise<void> {
    await hydrateStores();
    await invokeSettingsPing().catch(() => undefined);
    await useAuthStore.getState().init();
}

export function useStartup(): void {
    // A ref survives the development-mode remount, so the stores start once per page.
    const started = useRef(false);
    useEffect(() => {
        if (started.current) return;
        started.current = true;
        void startStores();
    }, []);

    useEffect(() => showFirstWindow(), []);
}
