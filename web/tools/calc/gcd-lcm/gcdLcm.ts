// Greatest common divisor, least common multiple and the prime factorisation of 1 to 10 integers.
import { fail, type ToolResult } from '../../kit/types';
import { gcd } from '../../kit/numbers';
import { primeFactors } from './primes';

export const GCD_LCM_SAMPLE = '12, 18';
export const LCM_TOO_LARGE = '最小公倍数超出安全整数范围，无法精确显示';
const MAX_NUMBERS = 10;

export interface GcdLcmResult {
    numbers: number[];
    gcd: number;
    /** Null when an intermediate LCM is beyond the exactly representable integers. */
    lcm: number | null;
    lines: string[];
    copyText: string;
}

export function factorisationText(value: number): string {
    if (value === 1) return '1';
    const counts = new Map<number, number>();
    for (const p of primeFactors(value)) counts.set(p, (counts.get(p) ?? 0) + 1);
    return [...counts].map(([p, times]) => (times === 1 ? `${p}` : `${p}^${times}`)).join(' × ');
}

export function computeGcdLcm(text: string): ToolResult<GcdLcmResult> {
    const pieces = text.split(/[\s,，;；]+/).filter((piece) => piece !== '');
    if (pieces.length === 0) return fail('请输入至少 1 个正整数');
    if (pieces.length > MAX_NUMBERS) return fail('最多支持 10 个数字');
    if (!pieces.every((piece) => /^[0-9]+$/.test(piece))) return fail('请输入正整数（逗号或空格分隔）');
    const limit = BigInt(Number.MAX_SAFE_INTEGER);
    if (pieces.some((piece) => BigInt(piece) === 0n || BigInt(piece) > limit)) {
        return fail('须为正整数，且在安全整数范围内');
    }
    const numbers = pieces.map(Number);

    const divisor = numbers.reduce(gcd);
    let lcm = BigInt(numbers[0]!);
    let lcmValue: number | null = null;
    for (const n of numbers.slice(1)) {
        lcm = (lcm / BigInt(gcd(Number(lcm), n))) * BigInt(n);
        if (lcm > limit) break;
    }
    if (lcm <= limit) lcmValue = Number(lcm);
    return {
        ok: true,
        numbers,
        gcd: divisor,
        lcm: lcmValue,
        lines: [
            `GCD：${divisor}`,
            lcmValue === null ? LCM_TOO_LARGE : `LCM：${lcmValue}`,
            ...numbers.map((n) => `${n} = ${factorisationText(n)}`),
        ],
        copyText:
            lcmValue === null ? `GCD = ${divisor}（${LCM_TOO_LARGE}）` : `GCD = ${divisor}，LCM = ${lcmValue}`,
    };
}
