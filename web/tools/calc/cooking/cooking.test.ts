// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { convertCooking, COOKING_SAMPLE } from './cooking';

describe('convertCooking', () => {
    it('converts the sample 2 cups into every volume unit', () => {
        const rows = ['杯 (cup)：2', '汤匙 (tbsp)：32', '茶匙 (tsp)：96', '毫升 (ml)：480', '液量盎司 (fl oz)：16.230747'];
        expect(convertCooking(COOKING_SAMPLE.value, COOKING_SAMPLE.unit)).toEqual({
            ok: true,
            rows,
            copyText: rows.join('\n'),
        });
    });

    it('keeps weights apart from volumes', () => {
        expect(convertCooking('1', 'lb')).toMatchObject({
            ok: true,
            rows: ['克 (g)：453.592', '盎司 (oz)：16', '磅 (lb)：1'],
        });
    });

    it.each([
        ['', 'cup', '请输入有效数字'],
        [' ', 'cup', '请输入有效数字'],
        ['two', 'cup', '请输入有效数字'],
        ['-1', 'cup', '数值不能为负'],
        ['1', 'pinch', '未知单位'],
    ])('%j %s fails with %s', (value, unit, error) => {
        expect(convertCooking(value, unit)).toEqual({ ok: false, error });
    });
});
