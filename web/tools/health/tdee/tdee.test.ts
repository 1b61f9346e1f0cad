// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { BODY_DATA_DEFAULTS } from '../shared/body';
import { ACTIVITIES, computeTdee, TDEE_DIRECT_DEFAULT, type TdeeInput } from './tdee';

const base: TdeeInput = { mode: 'direct', body: BODY_DATA_DEFAULTS, bmr: TDEE_DIRECT_DEFAULT, activity: 'moderate' };

describe('computeTdee', () => {
    it('takes the typed BMR in direct mode', () => {
        expect(computeTdee(base)).toEqual({
            ok: true,
            hints: [],
            cut: 2172,
            maintain: 2556,
            bulk: 2811,
            lines: [
                'BMR 1649 × 1.55',
                'TDEE：2556 kcal/天',
                '减脂（85%）：2172 kcal/天',
                '维持（100%）：2556 kcal/天',
                '增肌（110%）：2811 kcal/天',
            ],
            copyText: 'TDEE 2556；减脂 2172；维持 2556；增肌 2811（kcal/天）',
        });
    });

    it('computes the BMR from the body data, with its hints', () => {
        expect(computeTdee({ ...base, mode: 'body' })).toMatchObject({ ok: true, maintain: 2556 });
        expect(computeTdee({ ...base, mode: 'body', activity: 'sedentary', body: { ...BODY_DATA_DEFAULTS, age: '8' } })).toMatchObject({
            ok: true,
            hints: ['年龄建议在 10–120 岁之间'],
            maintain: 2111,
        });
    });

    it('labels the activity chips with their factors', () => {
        expect(ACTIVITIES.map((a) => a.label)).toEqual(['久坐 1.2', '轻度 1.375', '中度 1.55', '高度 1.725', '极高 1.9']);
    });

    it.each([
        [{ bmr: '' }, '请输入有效的 BMR'],
        [{ bmr: '0' }, '请输入有效的 BMR'],
        [{ bmr: 'abc' }, '请输入有效的 BMR'],
        [{ mode: 'body', body: { ...BODY_DATA_DEFAULTS, weight: 'x' } }, '请输入有效数字'],
        [{ mode: 'body', body: { ...BODY_DATA_DEFAULTS, weight: '0' } }, '年龄、身高、体重须为正数'],
    ] as const)('%j fails with %s', (change, error) => {
        expect(computeTdee({ ...base, ...change })).toEqual({ ok: false, error });
    });
});
