export const PREFILL_LIFETIME_MS = 120_000;

export type AddAction = 'local' | 'cloud';

export interface AddSitePrefill {
    name: string;
    url: string;
    initialAction?: AddAction;
}

// A half-started addition waiting for the sign-in it needs; one at a time, read once.
let slot: { prefill: AddSitePrefill; at: number } | null = null;

export function rememberAddSitePrefill(prefill: AddSitePrefill): void {
    slot = { prefill, at: Date.now() };
}

/** Empties the slot; the prefill when it was stored at most two minutes ago, else null. */
export function takeAddSitePrefill(): AddSitePrefill | null {
    const held = slot;
    slot = null;
    if (held === null || Date.now() - held.at > PREFILL_LIFETIME_MS) return null;
    return held.prefill;
}
