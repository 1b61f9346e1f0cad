// Body data shared by the health tools: sex, and the basal metabolic rate of `bmr` and `tdee`.
import { fail, type ToolResult } from '../../kit/types';

export type Sex = 'male' | 'female';
export const SEXES: ReadonlyArray<{ id: Sex; label: string }> = [
    { id: 'male', label: '男' },
    { id: 'female', label: '女' },
];
export const sexLabel = (sex: Sex): string => (sex === 'male' ? '男' : '女');

export const HEALTH_DISCLAIMER = '仅按公式估算，不构成医学建议';

export interface BodyData {
    sex: Sex;
    age: string;
    height: string;
    weight: string;
}

export const BODY_DATA_DEFAULTS: BodyData = { sex: 'male', age: '30', height: '175', weight: '70' };

export interface BmrValue {
    bmr: number;
    hints: string[];
    formula: string;
}

/** Mifflin–St Jeor, after the checks of the body data; the hints do not stop the result. */
export function basalRate({ sex, age: ageText, height: heightText, weight: weightText }: BodyData): ToolResult<BmrValue> {
    const [age, height, weight] = [ageText, heightText, weightText].map(Number) as [number, number, number];
    if ([age, height, weight].some(Number.isNaN)) return fail('请输入有效数字');
    if (!(age > 0 && height > 0 && weight > 0)) return fail('年龄、身高、体重须为正数');
    const hints: string[] = [];
    if (age < 10 || age > 120) hints.push('年龄建议在 10–120 岁之间');
    if (height < 80 || height > 250) hints.push('身高建议在 80–250 cm 之间');
    if (weight < 20 || weight > 300) hints.push('体重建议在 20–300 kg 之间');
    const male = sex === 'male';
    return {
        ok: true,
        bmr: 10 * weight + 6.25 * height - 5 * age + (male ? 5 : -161),
        hints,
        formula: `公式：10×体重 + 6.25×身高 − 5×年龄 ${male ? '+ 5' : '− 161'}`,
    };
}
