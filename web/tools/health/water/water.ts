// Daily drinking water from body weight, exercise and climate.
import { fail, type ToolResult } from '../../kit/types';
import { roundTo } from '../../kit/numbers';

export type Climate = 'cold' | 'temperate' | 'hot';
export const CLIMATES: ReadonlyArray<{ id: Climate; label: string; adjust: number }> = [
    { id: 'cold', label: '寒冷', adjust: -300 },
    { id: 'temperate', label: '温带', adjust: 0 },
    { id: 'hot', label: '炎热', adjust: 500 },
];
export const WATER_DEFAULTS = { weight: '70', minutes: '30', climate: 'temperate' as Climate };
export const WATER_NOTE = '体重×35ml + 运动分钟×12ml + 气候调整；仅供参考';

export function computeWater(
    weightText: string,
    minutesText: string,
    climate: Climate,
): ToolResult<{ ml: number; litres: number; cups: number; lines: string[]; copyText: string }> {
    const weight = Number(weightText);
    const minutes = Number(minutesText);
    if (Number.isNaN(weight) || Number.isNaN(minutes)) return fail('请输入有效数字');
    if (!(weight > 0)) return fail('体重必须大于 0');
    if (minutes < 0) return fail('运动分钟不能为负');
    const { adjust } = CLIMATES.find((c) => c.id === climate)!;
    const ml = Math.round(weight * 35 + minutes * 12 + adjust);
    const litres = roundTo(ml / 1000, 2);
    const cups = Math.round(ml / 250);
    return {
        ok: true,
        ml,
        litres,
        cups,
        lines: [`${litres} L / 天（${ml} ml）`, `约 ${cups} 杯（按 250 ml/杯）`],
        copyText: `建议每日饮水约 ${ml} ml（${litres} L，约 ${cups} 杯）`,
    };
}
