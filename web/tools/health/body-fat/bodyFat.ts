// Body-fat percentage by the U.S. Navy circumference method.
import { fail, type ToolResult } from '../../kit/types';
import { fixed, INVALID_RESULT } from '../../kit/numbers';
import { sexLabel, type Sex } from '../shared/body';

export const BODY_FAT_DEFAULTS = { sex: 'male' as Sex, height: 170, neck: 38, waist: 80, hip: 90 };
export const BODY_FAT_UNREASONABLE = '围度填得不合理';

export const sexToggleLabel = (sex: Sex): string => `${sexLabel(sex)}，点此切换`;

export interface BodyFatInput {
    sex: Sex;
    height: number;
    neck: number;
    waist: number;
    /** Used for women only. */
    hip: number;
}

export function computeBodyFat({ sex, height, neck, waist, hip }: BodyFatInput): ToolResult<{ value: number; line: string }> {
    // log10 of an empty height is -Infinity, which the formula turns into a plausible-looking -450 %.
    if (!(height > 0)) return fail(INVALID_RESULT);
    const d = sex === 'male' ? waist - neck : waist + hip - neck;
    if (!(d > 0)) return fail(BODY_FAT_UNREASONABLE);
    const value =
        sex === 'male'
            ? 495 / (1.0324 - 0.19077 * Math.log10(d) + 0.15456 * Math.log10(height)) - 450
            : 495 / (1.29579 - 0.35004 * Math.log10(d) + 0.221 * Math.log10(height)) - 450;
    if (!Number.isFinite(value)) return fail(BODY_FAT_UNREASONABLE);
    return { ok: true, value, line: `体脂率约 ${fixed(value, 1)}%` };
}
