// Loads the persisted state of the shared stores before anything reads them; stores join
// here as they gain persisted state.
export async function hydrateStores(): Promise<void> {}
