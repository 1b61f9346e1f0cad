import { useCallback, useEffect, useState } from 'react';
import { isDesktopShell } from '../core/invoke';
import { listenShell } from '../core/shell/events';
import { showToast } from '../core/stores/toastStore';
import { useUpdater } from '../core/updater/useUpdater';
import { manualCheckWithReport, UPDATE_READY_EVENT } from '../core/updater/updaterStore';

export const MANUAL_CHECK_EVENT = 'zemlo-manual-check-update';

export interface UpdateBanner {
    /** The version waiting for a restart while the banner shows, else null. */
    version: string | null;
    dismiss(): void;
}

/** The update flow of the page root: silent checks, the tray's manual check and the banner. */
export function useUpdateBanner(): UpdateBanner {
    const [version, setVersion] = useState<string | null>(null);

    useUpdater({
        onReady: (state) => setVersion(state.availableVersion ?? ''),
        onError: (state) => {
            if (state.message) showToast(state.message);
        },
    });

    useEffect(() => {
        const onReady = (event: Event) => {
            const detail: unknown = (event as CustomEvent<unknown>).detail;
            const found =
                typeof detail === 'object' && detail !== null
                    ? (detail as { version?: unknown }).version
                    : undefined;
            setVersion(typeof found === 'string' ? found : '');
        };
        window.addEventListener(UPDATE_READY_EVENT, onReady);
        return () => window.removeEventListener(UPDATE_READY_EVENT, onReady);
    }, []);

    useEffect(() => {
        if (!isDesktopShell()) return;
        return listenShell(MANUAL_CHECK_EVENT, () => void manualCheckWithReport(showToast));
    }, []);

    const dismiss = useCallback(() => setVersion(null), []);
    return { version, dismiss };
}
