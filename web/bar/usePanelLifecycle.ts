import { useEffect, useRef } from 'react';
import { invokeStopSpeaking } from '../core/commands/stopSpeaking';
import { slideDirection } from '../core/focus/panelOrder';
import type { PanelId } from '../core/stores/uiStore';
import { useAuthStore } from '../core/stores/authStore';
import { applyFontSize, readFontSize } from '../core/theme/preferences';
import { recordUsage } from '../core/usage';

const PANEL_VIEW_TARGETS: Record<PanelId, string | null> = {
    none: null,
    category: 'nav',
    news: 'news',
    tools: 'tools',
    memo: 'memo',
    chat: 'chat',
};

/** Logs each panel shown; read-aloud belongs to the newspaper and stops when it is not open. */
export function usePanelViews(activePanel: PanelId): void {
    useEffect(() => {
        const target = PANEL_VIEW_TARGETS[activePanel];
        if (target) recordUsage('panel_view', target);
        if (activePanel !== 'news') invokeStopSpeaking().catch(() => undefined);
    }, [activePanel]);
}

/** The way the next panel slides in: along the Tab order, the shorter way round. */
export function useSlideDirection(activePanel: PanelId): -1 | 0 | 1 {
    const previous = useRef(activePanel);
    const direction = useRef<-1 | 0 | 1>(0);
    if (previous.current !== activePanel) {
        direction.current = slideDirection(previous.current, activePanel);
        previous.current = activePanel;
    }
    return direction.current;
}

/** Each user reads the page in their own font size. */
export function useUserFontSize(): void {
    const uid = useAuthStore((s) => s.user?.uid ?? null);
    useEffect(() => {
        applyFontSize(readFontSize(uid));
    }, [uid]);
}
