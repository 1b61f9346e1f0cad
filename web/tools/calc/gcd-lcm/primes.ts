// Exact prime factorisation of integers up to 2^53 − 1 without holding the page: small primes by
// trial division, then a deterministic Miller–Rabin test and Pollard's rho (Brent) on BigInt.

const SMALL_PRIME_LIMIT = 1000;
const SMALL_PRIMES: readonly number[] = (() => {
    const sieve = new Uint8Array(SMALL_PRIME_LIMIT + 1);
    const primes: number[] = [];
    for (let i = 2; i <= SMALL_PRIME_LIMIT; i++) {
        if (sieve[i]) continue;
        primes.push(i);
        for (let j = i * i; j <= SMALL_PRIME_LIMIT; j += i) sieve[j] = 1;
    }
    return primes;
})();
// Every prime factor left after trial division is at least this; a rest below its square is prime.
const NEXT_PRIME = 1009;

// These bases decide primality exactly for every n below 3.8 × 10^18, far above 2^53.
const WITNESSES = [2n, 3n, 5n, 7n, 11n, 13n, 17n, 19n, 23n];

function powMod(base: bigint, exponent: bigint, modulus: bigint): bigint {
    let result = 1n;
    let b = base % modulus;
    let e = exponent;
    while (e > 0n) {
        if (e & 1n) result = (result * b) % modulus;
        b = (b * b) % modulus;
        e >>= 1n;
    }
    return result;
}

export function isPrime(n: bigint): boolean {
    if (n < 2n) return false;
    for (const p of WITNESSES) {
        if (n === p) return true;
        if (n % p === 0n) return false;
    }
    let d = n - 1n;
    let shifts = 0;
    while ((d & 1n) === 0n) {
        d >>= 1n;
        shifts++;
    }
    for (const a of WITNESSES) {
        let x = powMod(a, d, n);
        if (x === 1n || x === n - 1n) continue;
        let composite = true;
        for (let i = 1; i < shifts && composite; i++) {
            x = (x * x) % n;
            if (x === n - 1n) composite = false;
        }
        if (composite) return false;
    }
    return true;
}

function gcdBig(a: bigint, b: bigint): bigint {
    while (b) [a, b] = [b, a % b];
    return a;
}

const absBig = (v: bigint): bigint => (v < 0n ? -v : v);

/** A non-trivial divisor of an odd composite n (Brent's variant of Pollard's rho). */
function findDivisor(n: bigint): bigint {
    for (let c = 1n; ; c++) {
        const step = (v: bigint) => (v * v + c) % n;
        let y = 2n;
        let x = y;
        let saved = y;
        let g = 1n;
        let q = 1n;
        const batch = 128;
        for (let r = 1; g === 1n; r *= 2) {
            x = y;
            for (let i = 0; i < r; i++) y = step(y);
            for (let k = 0; k < r && g === 1n; k += batch) {
                saved = y;
                for (let i = 0; i < Math.min(batch, r - k); i++) {
                    y = step(y);
                    q = (q * absBig(x - y)) % n;
                }
                g = gcdBig(q, n);
            }
        }
        if (g === n) {
            // The batch overshot: walk it again one step at a time.
            do {
                saved = step(saved);
                g = gcdBig(absBig(x - saved), n);
            } while (g === 1n);
        }
        if (g !== n) return g;
    }
}

function splitLarge(n: bigint, into: number[]): void {
    if (isPrime(n)) {
        into.push(Number(n));
        return;
    }
    const divisor = findDivisor(n);
    splitLarge(divisor, into);
    splitLarge(n / divisor, into);
}

/** The prime factors of a positive safe integer, ascending, each repeated by its multiplicity. */
export function primeFactors(value: number): number[] {
    const factors: number[] = [];
    let rest = value;
    for (const p of SMALL_PRIMES) {
        if (p * p > rest) break;
        while (rest % p === 0) {
            factors.push(p);
            rest /= p;
        }
    }
    if (rest === 1) return factors;
    if (rest < NEXT_PRIME * NEXT_PRIME) {
        factors.push(rest);
        return factors;
    }
    const large: number[] = [];
    splitLarge(BigInt(rest), large);
    return [...factors, ...large.sort((a, b) => a - b)];
}

/** Plain trial division by 2 and every odd number up to the square root (the bench's baseline). */
export function primeFactorsByTrialDivision(value: number): number[] {
    const factors: number[] = [];
    let rest = value;
    for (let d = 2; d * d <= rest; d += d === 2 ? 1 : 2) {
        while (rest % d === 0) {
            factors.push(d);
            rest /= d;
        }
    }
    if (rest > 1) factors.push(rest);
    return factors;
}
