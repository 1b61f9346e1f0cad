/** A source of uniformly distributed unsigned 32-bit values; tests script one. */
export type Uint32Source = () => number;

const POOL = 256;
let pool = new Uint32Array(0);
let next = 0;

/** The platform's cryptographically secure generator, drawn in batches. */
export const cryptoSource: Uint32Source = () => {
    if (next >= pool.length) {
        pool = crypto.getRandomValues(new Uint32Array(POOL));
        next = 0;
    }
    return pool[next++]!;
};

const TWO_32 = 2 ** 32;

/**
 * A uniform integer in min–max inclusive (both integers), without modulo bias: values from the
 * uneven tail are redrawn. Ranges of more than 2^32 values draw as many 32-bit words as needed.
 * An empty range gives min.
 */
export function secureInt(min: number, max: number, source: Uint32Source = cryptoSource): number {
    const n = max - min + 1;
    if (!(n > 0)) return min;
    if (n <= TWO_32) {
        const limit = TWO_32 - (TWO_32 % n);
        let v = source();
        while (v >= limit) v = source();
        return min + (v % n);
    }
    return Number(BigInt(min) + wideDraw(BigInt(max) - BigInt(min) + 1n, source));
}

function wideDraw(n: bigint, source: Uint32Source): bigint {
    let words = 1;
    while (1n << BigInt(32 * words) < n) words += 1;
    const total = 1n << BigInt(32 * words);
    const limit = total - (total % n);
    for (;;) {
        let v = 0n;
        for (let i = 0; i < words; i++) v = (v << 32n) | BigInt(source() >>> 0);
        if (v < limit) return v % n;
    }
}

/** A fraction in [0, 1): one 32-bit value / 2^32. */
export function secureFraction(source: Uint32Source = cryptoSource): number {
    return source() / TWO_32;
}

/** Fisher–Yates over a copy, from the last position down, each swapped with a position 0…itself. */
export function secureShuffle<T>(items: readonly T[], source: Uint32Source = cryptoSource): T[] {
    const out = [...items];
    for (let i = out.length - 1; i > 0; i--) {
        const j = secureInt(0, i, source);
        [out[i], out[j]] = [out[j]!, out[i]!];
    }
    return out;
}
