// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { computeWater, WATER_DEFAULTS } from './water';

describe('computeWater', () => {
    it('gives 70 kg, 30 minutes in a hot climate 3310 ml', () => {
        expect(computeWater('70', '30', 'hot')).toEqual({
            ok: true,
            ml: 3310,
            litres: 3.31,
            cups: 13,
            lines: ['3.31 L / 天（3310 ml）', '约 13 杯（按 250 ml/杯）'],
            copyText: '建议每日饮水约 3310 ml（3.31 L，约 13 杯）',
        });
    });

    it.each([
        [WATER_DEFAULTS.weight, WATER_DEFAULTS.minutes, WATER_DEFAULTS.climate, 2810, 2.81, 11],
        ['70', '0', 'cold', 2150, 2.15, 9],
        ['60', '', 'temperate', 2100, 2.1, 8],
    ] as const)('%s kg, %s min, %s', (weight, minutes, climate, ml, litres, cups) => {
        expect(computeWater(weight, minutes, climate)).toMatchObject({ ok: true, ml, litres, cups });
    });

    it.each([
        ['x', '30', '请输入有效数字'],
        ['70', '半小时', '请输入有效数字'],
        ['0', '-1', '体重必须大于 0'],
        ['', '30', '体重必须大于 0'],
        ['70', '-1', '运动分钟不能为负'],
    ])('%j kg, %j min fails with %s', (weight, minutes, error) => {
        expect(computeWater(weight, minutes, 'temperate')).toEqual({ ok: false, error });
    });
});
