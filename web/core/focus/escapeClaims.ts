// Views that give Escape a meaning of their own while they are shown (the calculator clears
// with it). The key routing leaves such an Escape to them instead of closing the panel.
type Claim = (event: KeyboardEvent) => boolean;

const claims = new Set<Claim>();

/** While registered, an Escape that `wants` takes stays with the view; the release ends it. */
export function claimEscape(wants: Claim): () => void {
    const claim: Claim = (event) => wants(event);
    claims.add(claim);
    return () => {
        claims.delete(claim);
    };
}

export function isEscapeClaimed(event: KeyboardEvent): boolean {
    for (const wants of claims) if (wants(event)) return true;
    return false;
}
