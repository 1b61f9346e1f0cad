// Basal metabolic rate by Mifflin–St Jeor, with plausibility hints on the body data.
import type { ToolResult } from '../../kit/types';
import { basalRate, type BmrValue, type BodyData } from '../shared/body';

export const BMR_NOTE = '静息状态消耗，不含任何活动';

export function computeBmr(data: BodyData): ToolResult<BmrValue & { line: string; copyText: string }> {
    const result = basalRate(data);
    if (!result.ok) return result;
    const rounded = `${Math.round(result.bmr)} kcal/天`;
    return { ...result, line: `BMR：${rounded}`, copyText: rounded };
}
