// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { BMI_DEFAULTS, computeBmi } from './bmi';

describe('computeBmi', () => {
    it.each([
        [BMI_DEFAULTS.height, BMI_DEFAULTS.weight, 'BMI 22.5，正常'],
        [100, 24, 'BMI 24.0，超重'],
        // the category follows the value as shown
        [100, 23.96, 'BMI 24.0，超重'],
        [100, 23.94, 'BMI 23.9，正常'],
        [170, 69.27, 'BMI 24.0，超重'],
        [170, 53.44, 'BMI 18.5，正常'],
        [100, 18.5, 'BMI 18.5，正常'],
        [100, 18.49, 'BMI 18.5，正常'],
        [100, 18.44, 'BMI 18.4，偏瘦'],
        [100, 27.96, 'BMI 28.0，肥胖'],
        [100, 28, 'BMI 28.0，肥胖'],
        [180, 90, 'BMI 27.8，超重'],
    ])('%s cm, %s kg: %s', (height, weight, line) => {
        expect(computeBmi(height, weight)).toMatchObject({ ok: true, line });
    });

    it.each([
        [0, 65],
        [170, 0],
        [-170, 65],
        [NaN, 65],
    ])('%s cm, %s kg shows no number', (height, weight) => {
        expect(computeBmi(height, weight)).toEqual({ ok: false, error: '计算结果无效（可能除零）' });
    });
});
