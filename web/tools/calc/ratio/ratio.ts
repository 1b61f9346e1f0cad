// Splitting an amount by weights to the cent: every share gets its exact part rounded down, and
// the cents left over go to the largest remainders (ties to the earlier share).
import { largest } from '../../kit/extremes';
import { fail, type ToolResult } from '../../kit/types';
import { gcd } from '../../kit/numbers';

export const RATIO_DEFAULTS = { total: '1000', ratio: '3:2:1' };
export const RATIO_LABEL = '比例（如 3:2:1，或每行「名称 权重」）';

export interface RatioShare {
    name: string;
    weight: number;
    cents: bigint;
    amount: string;
    line: string;
}

export interface RatioResult {
    shares: RatioShare[];
    simplified: string;
    sumLine: string;
    copyText: string;
}

interface Entry {
    name: string;
    weight: string;
}

/** The entries the ratio text names, or the message of its first badly formed line. */
export function parseRatio(text: string): Entry[] | string {
    const numbered = (pieces: string[]) => pieces.map((weight, i) => ({ name: `份${i + 1}`, weight }));
    // Blanks around the colons are allowed; blanks inside a number ("3 2:1") do not join its digits.
    const colonPieces = text.split(/[:：]/).map((piece) => piece.trim());
    if (colonPieces.length > 1 && colonPieces.every((piece) => /^[0-9.]+$/.test(piece))) {
        return numbered(colonPieces);
    }
    const lines = text
        .split(/\r?\n/)
        .map((line) => line.trim())
        .filter((line) => line !== '');
    const only = lines[0]!;
    if (lines.length === 1 && /[,，]/.test(only) && !/\s/.test(only)) return numbered(only.split(/[,，]/));
    const entries: Entry[] = [];
    for (const [i, line] of lines.entries()) {
        const named = /^(.*\S)\s+([0-9.]+)$/.exec(line);
        if (named) entries.push({ name: named[1]!, weight: named[2]! });
        else if (/^[0-9.]+$/.test(line)) entries.push({ name: `份${i + 1}`, weight: line });
        else return `第 ${i + 1} 行格式无效，请用「名称 权重」或「3:2:1」`;
    }
    return entries;
}

/** A finite double as an exact fraction numerator / 10^scale, read from its shortest decimal text. */
function exactDecimal(value: number): { numerator: bigint; scale: number } {
    const [mantissa, exponentText] = String(value).split('e');
    const [whole, fraction = ''] = mantissa!.split('.');
    const scale = fraction.length - Number(exponentText ?? 0);
    const numerator = BigInt(whole! + fraction);
    return scale >= 0 ? { numerator, scale } : { numerator: numerator * 10n ** BigInt(-scale), scale: 0 };
}

/** Each weight's share of `cents`; the shares add up to `cents` exactly. */
export function allocateCents(cents: bigint, weights: readonly number[]): bigint[] {
    const exact = weights.map(exactDecimal);
    const scale = largest(exact.map((e) => e.scale));
    const scaled = exact.map((e) => e.numerator * 10n ** BigInt(scale - e.scale));
    const sum = scaled.reduce((a, b) => a + b, 0n);
    const shares = scaled.map((w) => (cents * w) / sum);
    const remainders = scaled.map((w) => (cents * w) % sum);
    let left = cents - shares.reduce((a, b) => a + b, 0n);
    const order = remainders
        .map((remainder, index) => ({ remainder, index }))
        .sort((x, y) => (x.remainder === y.remainder ? x.index - y.index : x.remainder > y.remainder ? -1 : 1));
    for (const { index } of order) {
        if (left <= 0n) break;
        shares[index]! += 1n;
        left -= 1n;
    }
    return shares;
}

const centsText = (cents: bigint): string => {
    const sign = cents < 0n ? '-' : '';
    const abs = cents < 0n ? -cents : cents;
    return `${sign}${abs / 100n}.${String(abs % 100n).padStart(2, '0')}`;
};

function simplify(weights: readonly number[]): number[] {
    const whole = weights.every(Number.isInteger) ? weights : weights.map((w) => Math.round(w * 1_000_000));
    const divisor = whole.reduce(gcd) || 1;
    return whole.map((w) => w / divisor);
}

export function computeRatio(totalText: string, ratioText: string): ToolResult<RatioResult> {
    const total = Number(totalText);
    if (!(total > 0) || !Number.isFinite(total)) return fail('总额须为正数');
    const text = ratioText.trim();
    if (text === '') return fail('请输入比例');
    const entries = parseRatio(text);
    if (typeof entries === 'string') return fail(entries);
    const weights = entries.map((entry) => Number(entry.weight));
    if (!weights.every((w) => w > 0 && Number.isFinite(w))) return fail('比例须为正数');

    const cents = BigInt(Math.round(total * 100));
    const allocated = allocateCents(cents, weights);
    const shares = entries.map((entry, i): RatioShare => {
        const amount = centsText(allocated[i]!);
        return {
            name: entry.name,
            weight: weights[i]!,
            cents: allocated[i]!,
            amount,
            line: `${entry.name}（${weights[i]}）：${amount}`,
        };
    });
    const allocatedSum = allocated.reduce((a, b) => a + b, 0n);
    const check = allocatedSum === cents ? ' · 合计校验通过' : ' · 合计异常';
    return {
        ok: true,
        shares,
        simplified: `化简比例：${simplify(weights).join(':')}${check}`,
        sumLine: `合计：${centsText(allocatedSum)} / ${total.toFixed(2)}`,
        copyText: shares.map((share) => `${share.name}：${share.amount}`).join('\n'),
    };
}
