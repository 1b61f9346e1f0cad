// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { ANGLE_SAMPLE, COMMON_ANGLES, convertAngle } from './angle';

describe('convertAngle', () => {
    it.each([
        [ANGLE_SAMPLE.value, ANGLE_SAMPLE.unit, ['180.000000 °', '3.141593 rad', '200.000000 grad']],
        ['1', 'rad', ['57.295780 °', '1.000000 rad', '63.661977 grad']],
        ['100', 'grad', ['90.000000 °', '1.570796 rad', '100.000000 grad']],
        ['-45', 'deg', ['-45.000000 °', '-0.785398 rad', '-50.000000 grad']],
    ] as const)('%s %s', (value, unit, lines) => {
        expect(convertAngle(value, unit)).toEqual({ ok: true, lines, copyText: lines.join('\n') });
    });

    it('shows nothing for a blank value and an error for text', () => {
        expect(convertAngle('  ', 'deg')).toEqual({ ok: true, lines: [], copyText: '' });
        expect(convertAngle('9o', 'deg')).toEqual({ ok: false, error: '请输入有效数字' });
    });

    it('lists the common values', () => {
        expect(COMMON_ANGLES.map((row) => `${row.degrees}° ${row.radians}`)).toEqual([
            '30° 0.523599',
            '45° 0.785398',
            '60° 1.047198',
            '90° 1.570796',
            '180° 3.141593',
            '360° 6.283185',
        ]);
    });
});
