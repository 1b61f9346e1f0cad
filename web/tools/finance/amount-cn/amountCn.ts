// A renminbi amount in Chinese capital numerals. Plain decimal text is converted from its digits,
// so every amount below 10^16 keeps its exact yuan, jiao and fen.
import { fail, type ToolResult } from '../../kit/types';

export const AMOUNT_CN_DEFAULT = '1234.56';
export const AMOUNT_CN_PLACEHOLDER = '金额，如 1234.56';

const DIGITS = ['零', '壹', '贰', '叁', '肆', '伍', '陆', '柒', '捌', '玖'];
const DIGIT_UNITS = ['仟', '佰', '拾', ''];
const GROUP_UNITS = ['', '万', '亿', '兆'];
const LIMIT = 10n ** 16n;

/** An amount in fen, with its sign kept apart so that -0.001 can round to a plain zero. */
interface Fen {
    negative: boolean;
    fen: bigint;
}

function fenFromDigits(text: string): Fen {
    const negative = text.startsWith('-');
    const [whole = '', fraction = ''] = text.replace(/^[+-]/, '').split('.');
    const padded = fraction.padEnd(3, '0');
    let fen = BigInt((whole || '0') + padded.slice(0, 2));
    if (padded[2]! >= '5') fen += 1n;
    return { negative, fen };
}

function fenFromNumber(value: number): Fen {
    const [whole, fraction] = Math.abs(value).toFixed(2).split('.');
    return { negative: value < 0, fen: BigInt(whole! + fraction!) };
}

function groupText(group: string): string {
    let out = '';
    let zeroPending = false;
    let started = false;
    for (const [i, ch] of [...group.padStart(4, '0')].entries()) {
        if (ch === '0') {
            if (started) zeroPending = true;
            continue;
        }
        if (zeroPending) out += '零';
        out += DIGITS[Number(ch)]! + DIGIT_UNITS[i]!;
        zeroPending = false;
        started = true;
    }
    return out;
}

export function yuanText(yuan: bigint): string {
    if (yuan === 0n) return '零';
    const digits = yuan.toString();
    const groups: string[] = [];
    for (let end = digits.length; end > 0; end -= 4) groups.unshift(digits.slice(Math.max(0, end - 4), end));
    let out = '';
    let zeroPending = false;
    groups.forEach((group, i) => {
        const value = Number(group);
        if (value === 0) {
            zeroPending = true;
            return;
        }
        if (zeroPending || (out !== '' && value < 1000)) out += '零';
        out += groupText(group) + GROUP_UNITS[groups.length - 1 - i]!;
        zeroPending = false;
    });
    return out;
}

export function amountToChinese(input: string): ToolResult<{ output: string }> {
    const text = input.trim().replace(/,/g, '');
    if (text === '') return { ok: true, output: '' };
    const value = Number(text);
    if (Number.isNaN(value)) return fail('请输入有效金额');
    // Other forms the platform reads as numbers (exponents, hexadecimal) go through the double.
    const plain = /^[+-]?(\d+\.?\d*|\.\d+)$/.test(text);
    if (!plain && Math.abs(value) >= 1e16) return fail('金额过大');
    const { negative, fen } = plain ? fenFromDigits(text) : fenFromNumber(value);
    if (fen >= LIMIT * 100n) return fail('金额过大');

    const jiao = Number((fen / 10n) % 10n);
    const cents = Number(fen % 10n);
    let out = yuanText(fen / 100n) + '元';
    if (jiao === 0 && cents === 0) out += '整';
    else {
        if (jiao !== 0) out += DIGITS[jiao]! + '角';
        else out += '零';
        if (cents !== 0) out += DIGITS[cents]! + '分';
    }
    return { ok: true, output: negative && fen !== 0n ? `负${out}` : out };
}
