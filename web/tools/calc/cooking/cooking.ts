// Kitchen measures: volumes among themselves and weights among themselves, never mixed.
import { fail, type ToolResult } from '../../kit/types';
import { isBlank, roundTo } from '../../kit/numbers';

export interface CookingUnit {
    id: string;
    label: string;
    kind: 'volume' | 'weight';
    /** Millilitres for a volume, grams for a weight. */
    amount: number;
}

export const COOKING_UNITS: readonly CookingUnit[] = [
    { id: 'cup', label: '杯 (cup)', kind: 'volume', amount: 240 },
    { id: 'tbsp', label: '汤匙 (tbsp)', kind: 'volume', amount: 15 },
    { id: 'tsp', label: '茶匙 (tsp)', kind: 'volume', amount: 5 },
    { id: 'ml', label: '毫升 (ml)', kind: 'volume', amount: 1 },
    { id: 'floz', label: '液量盎司 (fl oz)', kind: 'volume', amount: 29.5735 },
    { id: 'g', label: '克 (g)', kind: 'weight', amount: 1 },
    { id: 'oz', label: '盎司 (oz)', kind: 'weight', amount: 28.3495 },
    { id: 'lb', label: '磅 (lb)', kind: 'weight', amount: 453.592 },
];
export const COOKING_NOTE = '美制杯；中式一汤匙按 15ml 计。体积与重量分两组换算。';
export const COOKING_SAMPLE = { value: '2', unit: 'cup' };

export function convertCooking(valueText: string, unitId: string): ToolResult<{ rows: string[]; copyText: string }> {
    const value = Number(valueText);
    if (isBlank(valueText) || Number.isNaN(value)) return fail('请输入有效数字');
    if (value < 0) return fail('数值不能为负');
    const unit = COOKING_UNITS.find((candidate) => candidate.id === unitId);
    if (!unit) return fail('未知单位');
    const base = value * unit.amount;
    const rows = COOKING_UNITS.filter((target) => target.kind === unit.kind).map(
        (target) => `${target.label}：${roundTo(base / target.amount, 6)}`,
    );
    return { ok: true, rows, copyText: rows.join('\n') };
}
