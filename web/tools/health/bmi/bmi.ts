// Body-mass index with the Chinese adult cut-offs.
import { fail, type ToolResult } from '../../kit/types';
import { fixed, INVALID_RESULT } from '../../kit/numbers';

export const BMI_DEFAULTS = { height: 170, weight: 65 };

export function bmiCategory(bmi: number): string {
    if (bmi < 18.5) return '偏瘦';
    if (bmi < 24) return '正常';
    if (bmi < 28) return '超重';
    return '肥胖';
}

/** Height in cm and weight in kg, as number fields read them. */
export function computeBmi(height: number, weight: number): ToolResult<{ bmi: number; category: string; line: string }> {
    // An empty or zero height or weight would give a BMI of 0 (or Infinity) with a category.
    if (!(height > 0) || !(weight > 0)) return fail(INVALID_RESULT);
    const bmi = weight / (height / 100) ** 2;
    if (!Number.isFinite(bmi)) return fail(INVALID_RESULT);
    const shown = fixed(bmi, 1);
    // the category of the value the user reads: 23.96 shows as 24.0, which is 超重
    const category = bmiCategory(Number(shown));
    return { ok: true, bmi, category, line: `BMI ${shown}，${category}` };
}
