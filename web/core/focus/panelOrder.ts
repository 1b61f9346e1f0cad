import type { PanelId } from '../stores/uiStore';

export type CyclePanel = Exclude<PanelId, 'none'>;

/** Tab and Shift+Tab walk the panels in this order: coach, navigator, news, tools, notebook. */
export const panelOrder: readonly CyclePanel[] = ['chat', 'category', 'news', 'tools', 'memo'];

/** The panel `step` places away, wrapping round; a panel outside the order counts as the first. */
export function cyclePanel(from: PanelId, step: 1 | -1): CyclePanel {
    const at = Math.max(0, panelOrder.indexOf(from as CyclePanel));
    const n = panelOrder.length;
    return panelOrder[(at + step + n) % n]!;
}

/** +1 when going forward from `prev` to `next` is no longer than going back, else -1; 0: no move. */
export function slideDirection(prev: PanelId, next: PanelId): -1 | 0 | 1 {
    if (prev === 'none' || next === 'none' || prev === next) return 0;
    const a = panelOrder.indexOf(prev);
    const b = panelOrder.indexOf(next);
    if (a < 0 || b < 0) return 0;
    const n = panelOrder.length;
    const forward = (b - a + n) % n;
    const backward = (a - b + n) % n;
    return forward <= backward ? 1 : -1;
}
