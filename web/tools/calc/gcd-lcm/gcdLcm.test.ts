// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { computeGcdLcm, factorisationText, GCD_LCM_SAMPLE, LCM_TOO_LARGE } from './gcdLcm';
import { isPrime, primeFactors, primeFactorsByTrialDivision } from './primes';

const MAX = Number.MAX_SAFE_INTEGER;

describe('computeGcdLcm', () => {
    it('gives the sample 12, 18 with its factorisations', () => {
        expect(computeGcdLcm(GCD_LCM_SAMPLE)).toMatchObject({
            ok: true,
            gcd: 6,
            lcm: 36,
            lines: ['GCD：6', 'LCM：36', '12 = 2^2 × 3', '18 = 2 × 3^2'],
            copyText: 'GCD = 6，LCM = 36',
        });
    });

    it.each([
        ['7', 7, 7],
        ['1', 1, 1],
        ['4；6;8，10 ,\n12', 2, 120],
        ['  0012  18 ', 6, 36],
        [`${MAX} ${MAX}`, MAX, MAX],
        ['94906249 94906247', 1, 94906249 * 94906247],
    ])('%j gives GCD %i and LCM %i', (text, gcd, lcm) => {
        expect(computeGcdLcm(text)).toMatchObject({ ok: true, gcd, lcm });
    });

    it('shows the warning when the LCM leaves the safe integers', () => {
        const result = computeGcdLcm(`${MAX} ${MAX - 1}`);
        expect(result).toMatchObject({ ok: true, gcd: 1, lcm: null });
        if (!result.ok) return;
        expect(result.lines[1]).toBe(LCM_TOO_LARGE);
        expect(result.copyText).toBe(`GCD = 1（${LCM_TOO_LARGE}）`);
    });

    it.each([
        ['', '请输入至少 1 个正整数'],
        [' ,，;； ', '请输入至少 1 个正整数'],
        ['1 2 3 4 5 6 7 8 9 10 11', '最多支持 10 个数字'],
        ['1 2 3 4 5 6 7 8 9 10 x', '最多支持 10 个数字'],
        ['12 -18', '请输入正整数（逗号或空格分隔）'],
        ['12 1.5', '请输入正整数（逗号或空格分隔）'],
        ['12 1e3', '请输入正整数（逗号或空格分隔）'],
        ['０ x', '请输入正整数（逗号或空格分隔）'],
        ['0 x', '请输入正整数（逗号或空格分隔）'],
        ['12 0', '须为正整数，且在安全整数范围内'],
        [`${MAX + 1}`, '须为正整数，且在安全整数范围内'],
        ['9007199254740993', '须为正整数，且在安全整数范围内'],
        ['99999999999999999999999', '须为正整数，且在安全整数范围内'],
    ])('%j fails with %s', (text, error) => {
        expect(computeGcdLcm(text)).toEqual({ ok: false, error });
    });
});

describe('factorisation', () => {
    it.each([
        [1, '1'],
        [2, '2'],
        [360, '2^3 × 3^2 × 5'],
        [MAX, '6361 × 69431 × 20394401'],
        [2 ** 52, '2^52'],
        [1009 * 1009, '1009^2'],
        [997 * 1009, '997 × 1009'],
        [94906249 * 94906249, '94906249^2'],
        [94906247 * 94906249, '94906247 × 94906249'],
        [MAX - 110, String(MAX - 110)],
    ])('%i = %s', (value, text) => {
        expect(factorisationText(value)).toBe(text);
    });

    it('agrees with trial division over a spread of numbers', () => {
        let value = 1;
        for (let i = 0; i < 300; i++) {
            // A fixed walk over magnitudes from 1 to about 10^8, odd and even.
            value = (value * 48271 + i) % 100_000_007;
            expect(primeFactors(value + 1)).toEqual(primeFactorsByTrialDivision(value + 1));
        }
        for (const n of [1_018_081, 999_999_000_001, 1e12 + 39, 3 * 5 * 7 * 11 * 13 * 17 * 19 * 23 * 29]) {
            expect(primeFactors(n)).toEqual(primeFactorsByTrialDivision(n));
        }
    });

    it('tells primes from strong pseudoprimes', () => {
        // Composites that pass the test for several small bases.
        for (const n of [3215031751n, 2152302898747n, 3474749660383n, 341550071728321n]) {
            expect(isPrime(n)).toBe(false);
        }
        for (const n of [2n, 3n, 23n, 1_000_000_007n, 9007199254740881n]) expect(isPrime(n)).toBe(true);
        for (const n of [0n, 1n, 4n, 25n, 9007199254740991n]) expect(isPrime(n)).toBe(false);
    });
});
