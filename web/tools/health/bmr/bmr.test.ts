// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { BODY_DATA_DEFAULTS, type BodyData } from '../shared/body';
import { computeBmr } from './bmr';

const bmr = (change: Partial<BodyData>) => computeBmr({ ...BODY_DATA_DEFAULTS, ...change });

describe('computeBmr', () => {
    it('gives the defaults 1649 kcal/天', () => {
        expect(computeBmr(BODY_DATA_DEFAULTS)).toEqual({
            ok: true,
            bmr: 1648.75,
            hints: [],
            formula: '公式：10×体重 + 6.25×身高 − 5×年龄 + 5',
            line: 'BMR：1649 kcal/天',
            copyText: '1649 kcal/天',
        });
    });

    it('uses the women formula', () => {
        expect(bmr({ sex: 'female' })).toMatchObject({
            bmr: 1482.75,
            formula: '公式：10×体重 + 6.25×身高 − 5×年龄 − 161',
            line: 'BMR：1483 kcal/天',
        });
    });

    it.each([
        [{ age: '8' }, ['年龄建议在 10–120 岁之间'], 'BMR：1759 kcal/天'],
        [{ age: '121', height: '79', weight: '301' }, ['年龄建议在 10–120 岁之间', '身高建议在 80–250 cm 之间', '体重建议在 20–300 kg 之间'], 'BMR：2904 kcal/天'],
        [{ age: '10', height: '250', weight: '20' }, [], 'BMR：1718 kcal/天'],
    ])('%j hints and still computes', (change, hints, line) => {
        expect(bmr(change)).toMatchObject({ ok: true, hints, line });
    });

    it.each([
        [{ age: 'x', height: '0' }, '请输入有效数字'],
        [{ weight: '70kg' }, '请输入有效数字'],
        [{ age: '' }, '年龄、身高、体重须为正数'],
        [{ height: '-175' }, '年龄、身高、体重须为正数'],
        [{ weight: '0' }, '年龄、身高、体重须为正数'],
    ])('%j fails with %s', (change, error) => {
        expect(bmr(change)).toEqual({ ok: false, error });
    });
});
