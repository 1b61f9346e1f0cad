import { invokeWindowFloat } from '../../core/commands/windowFloat';
import { useUiStore, type PanelId } from '../../core/stores/uiStore';

/** Keeps the bar raised while a panel opens; the answer does not matter. */
export function floatBar(): void {
    invokeWindowFloat().catch(() => undefined);
}

/** A bar button's panel, opened or closed ahead of the float: its window sizing goes out first. */
export function togglePanelFromBar(panel: PanelId): void {
    useUiStore.getState().togglePanel(panel);
    floatBar();
}
