import { shownPanel, useUiStore, type UiState } from '../stores/uiStore';

type OpenFields = Pick<
    UiState,
    'activePanel' | 'panelRehearsal' | 'isLoginPanelOpen' | 'isAccountMenuOpen' | 'isOccupationPickerOpen'
>;

/** A panel, the sign-in panel, the account menu or the preference picker is shown. */
export function isSomethingOpen(state: OpenFields = useUiStore.getState()): boolean {
    return (
        shownPanel(state) !== 'none' ||
        state.isLoginPanelOpen ||
        state.isAccountMenuOpen ||
        state.isOccupationPickerOpen
    );
}
