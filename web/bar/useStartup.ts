import { useEffect, useRef } from 'react';
import { invokeSettingsPing } from '../core/commands/settingsPing';
import { hydrateStores } from '../core/hydrateStores';
import { showFirstWindow } from '../core/showFirstWindow';

async function startStores(): Promise<void> {
    await hydrateStores();
    await invokeSettingsPing().catch(() => undefined);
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
