// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { computeOhm, OHM_NEGATIVE_NOTE, ohmValueText, type OhmInput } from './ohm';

const ohm = (given: Partial<OhmInput>) => computeOhm({ v: '', i: '', r: '', p: '', ...given });

describe('computeOhm', () => {
    it('gives V 12 and I 2 as R 6.00 and P 24.00', () => {
        const lines = ['电压 V = 12.00 V', '电流 I = 2.00 A', '电阻 R = 6.00 Ω', '功率 P = 24.00 W'];
        expect(ohm({ v: '12', i: '2' })).toEqual({
            ok: true,
            values: { v: 12, i: 2, r: 6, p: 24 },
            lines,
            note: '',
            copyText: lines.join('\n'),
        });
    });

    it.each([
        [{ v: '12', r: '4' }, { v: 12, i: 3, r: 4, p: 36 }],
        [{ v: '12', p: '24' }, { v: 12, i: 2, r: 6, p: 24 }],
        [{ i: '2', r: '6' }, { v: 12, i: 2, r: 6, p: 24 }],
        [{ i: '2', p: '24' }, { v: 12, i: 2, r: 6, p: 24 }],
        [{ r: '6', p: '24' }, { v: 12, i: 2, r: 6, p: 24 }],
        [{ r: '-6', p: '-24' }, { v: -12, i: -2, r: -6, p: -24 }],
        [{ r: '6', p: '0' }, { v: 0, i: 0, r: 6, p: 0 }],
        [{ i: ' 0 ', r: '5' }, { v: 0, i: 0, r: 5, p: 0 }],
    ])('%j gives %j', (given, values) => {
        expect(ohm(given)).toMatchObject({ ok: true, values });
    });

    it('notes negative values', () => {
        expect(ohm({ v: '-12', i: '2' })).toMatchObject({ ok: true, note: OHM_NEGATIVE_NOTE });
        expect(ohm({ r: '6', p: '-24' })).toEqual({ ok: false, error: '功率与电阻异号，无法求实数电压/电流' });
    });

    it.each([
        [{ v: 'x', i: 'y' }, '电压 不是有效数字'],
        [{ v: '1', i: '2', r: 'abc' }, '电阻 不是有效数字'],
        [{ v: '1', p: '1e' }, '功率 不是有效数字'],
        [{}, '请至少填写两个量'],
        [{ v: '1', i: '  ' }, '请至少填写两个量'],
        [{ v: '1', i: '2', r: '3' }, '请只填写两个量，其余留空'],
        [{ v: '12', i: '0' }, '电流为 0，无法求电阻'],
        [{ v: '12', r: '0' }, '电阻为 0，无法求电流'],
        [{ v: '0', p: '5' }, '电压为 0，无法求电流'],
        [{ v: '12', p: '0' }, '计算结果无效（可能除零）'],
        [{ i: '0', p: '5' }, '电流为 0，无法求电压'],
        [{ r: '0', p: '5' }, '电阻为 0，无法求电压与电流'],
        [{ v: '1e308', i: '10' }, '计算结果无效（可能除零）'],
        [{ v: 'Infinity', r: '1' }, '计算结果无效（可能除零）'],
    ])('%j fails with %s', (given, error) => {
        expect(ohm(given)).toEqual({ ok: false, error });
    });
});

describe('ohmValueText', () => {
    it.each([
        [1.5, '1.50'],
        [0.12345, '0.1235'],
        [2, '2.00'],
        [1.25, '1.25'],
        [1.125, '1.125'],
        [-0.5, '-0.50'],
        [-0, '0.00'],
        [1e21, '1e+21'],
    ])('%s → %s', (value, text) => {
        expect(ohmValueText(value)).toBe(text);
    });
});
