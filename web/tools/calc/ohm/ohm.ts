// Ohm's law: any two of voltage, current, resistance and power give the other two.
import { fail, type ToolResult } from '../../kit/types';
import { INVALID_RESULT, isBlank } from '../../kit/numbers';

export type OhmQuantity = 'v' | 'i' | 'r' | 'p';
export type OhmInput = Record<OhmQuantity, string>;

export const OHM_FIELDS: ReadonlyArray<{ key: OhmQuantity; name: string; label: string }> = [
    { key: 'v', name: '电压', label: '电压 V（伏特）' },
    { key: 'i', name: '电流', label: '电流 I（安培）' },
    { key: 'r', name: '电阻', label: '电阻 R（欧姆）' },
    { key: 'p', name: '功率', label: '功率 P（瓦特）' },
];
export const OHM_HINT = '任填两个量，其余留空，自动求另外两个';
export const OHM_NEGATIVE_NOTE = '含负值（非常规电路参数，仅作数学结果）';

export interface OhmResult {
    values: Record<OhmQuantity, number>;
    lines: string[];
    /** The note on negative values, or empty. */
    note: string;
    copyText: string;
}

/** Four decimals, trailing zeros dropped down to two. */
export function ohmValueText(value: number): string {
    const text = (value + 0).toFixed(4);
    return text.replace(/(\.\d\d\d*?)0+$/, '$1');
}

function solve(given: Partial<Record<OhmQuantity, number>>): Record<OhmQuantity, number> | string {
    const { v, i, r, p } = given;
    if (v !== undefined && i !== undefined) {
        if (i === 0) return '电流为 0，无法求电阻';
        return { v, i, r: v / i, p: v * i };
    }
    if (v !== undefined && r !== undefined) {
        if (r === 0) return '电阻为 0，无法求电流';
        return { v, i: v / r, r, p: (v * v) / r };
    }
    if (v !== undefined && p !== undefined) {
        if (v === 0) return '电压为 0，无法求电流';
        // No power at a non-zero voltage means no current, and no finite resistance.
        if (p === 0) return INVALID_RESULT;
        return { v, i: p / v, r: (v * v) / p, p };
    }
    if (i !== undefined && r !== undefined) return { v: i * r, i, r, p: i * i * r };
    if (i !== undefined && p !== undefined) {
        if (i === 0) return '电流为 0，无法求电压';
        return { v: p / i, i, r: p / (i * i), p };
    }
    const [rr, pp] = [r!, p!];
    if (rr === 0) return '电阻为 0，无法求电压与电流';
    if (pp * rr < 0) return '功率与电阻异号，无法求实数电压/电流';
    const sign = pp < 0 ? -1 : 1;
    return { v: sign * Math.sqrt(pp * rr), i: sign * Math.sqrt(pp / rr), r: rr, p: pp };
}

export function computeOhm(input: OhmInput): ToolResult<OhmResult> {
    const given: Partial<Record<OhmQuantity, number>> = {};
    for (const field of OHM_FIELDS) {
        const text = input[field.key];
        if (isBlank(text)) continue;
        const value = Number(text);
        if (Number.isNaN(value)) return fail(`${field.name} 不是有效数字`);
        given[field.key] = value;
    }
    const filled = Object.keys(given).length;
    if (filled < 2) return fail('请至少填写两个量');
    if (filled > 2) return fail('请只填写两个量，其余留空');

    const values = solve(given);
    if (typeof values === 'string') return fail(values);
    if (!Object.values(values).every(Number.isFinite)) return fail(INVALID_RESULT);
    const lines = [
        `电压 V = ${ohmValueText(values.v)} V`,
        `电流 I = ${ohmValueText(values.i)} A`,
        `电阻 R = ${ohmValueText(values.r)} Ω`,
        `功率 P = ${ohmValueText(values.p)} W`,
    ];
    const note = Object.values(values).some((value) => value < 0) ? OHM_NEGATIVE_NOTE : '';
    return { ok: true, values, lines, note, copyText: lines.join('\n') };
}
