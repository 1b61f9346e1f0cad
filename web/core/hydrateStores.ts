import { useCatalogStore } from './catalog/catalogStore';
import { useUiStore } from './stores/uiStore';
import { applyPageAttributes } from './theme/pageAttributes';

// Loads the persisted state of the shared stores before anything reads them. The catalogue
// applies a fresh cached copy at once and goes on loading in the background.
export async function hydrateStores(): Promise<void> {
    applyPageAttributes();
    useUiStore.getState().hydrateOccupationPreferences();
    void useCatalogStore.getState().hydrateNavCatalog();
}
