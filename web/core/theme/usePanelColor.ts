import { useEffect, useState, type CSSProperties } from 'react';
import { useAuthStore } from '../stores/authStore';
import { normalisePanelColor, panelColorBackground, type PanelColorId } from './panelColors';
import { PANEL_COLOR_EVENT, readPanelColorPreference } from './preferences';

/** The signed-in user's panel colour; one colour serves every panel, whichever is named. */
export function usePanelColor(_panel?: string): PanelColorId {
    const uid = useAuthStore((state) => state.user?.uid ?? null);
    const [colorId, setColorId] = useState(() => readPanelColorPreference(uid));

    useEffect(() => {
        setColorId(readPanelColorPreference(uid));
    }, [uid]);

    useEffect(() => {
        const onColor = (event: Event) => {
            const detail = (event as CustomEvent<{ colorId?: unknown }>).detail;
            if (detail && detail.colorId !== undefined) {
                setColorId(normalisePanelColor(detail.colorId));
            }
        };
        window.addEventListener(PANEL_COLOR_EVENT, onColor);
        return () => window.removeEventListener(PANEL_COLOR_EVENT, onColor);
    }, []);

    return colorId;
}

/** The paper look of a panel in the given colour, with `extra` merged over it. */
export function panelColorStyle(
    colorId: PanelColorId = 'yellow',
    extra: CSSProperties = {},
): CSSProperties {
    return {
        background: panelColorBackground(normalisePanelColor(colorId)),
        color: 'var(--color-zemlo-memo-ink)',
        borderColor: 'var(--color-zemlo-memo-hairline)',
        boxShadow: 'var(--zemlo-memo-shadow), 0 0 0 1px var(--color-zemlo-memo-hairline)',
        ...extra,
    };
}
