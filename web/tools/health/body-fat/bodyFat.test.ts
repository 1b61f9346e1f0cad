// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { BODY_FAT_DEFAULTS, computeBodyFat, sexToggleLabel } from './bodyFat';

describe('computeBodyFat', () => {
    it.each([
        [{}, '体脂率约 13.7%'],
        [{ sex: 'female' }, '体脂率约 23.0%'],
        [{ waist: 95 }, '体脂率约 25.0%'],
    ] as const)('%j gives %s', (change, line) => {
        expect(computeBodyFat({ ...BODY_FAT_DEFAULTS, ...change })).toMatchObject({ ok: true, line });
    });

    it.each([
        [{ neck: 80 }, '围度填得不合理'],
        [{ neck: 90 }, '围度填得不合理'],
        [{ sex: 'female', waist: 10, hip: 20, neck: 30 }, '围度填得不合理'],
        [{ height: 0 }, '计算结果无效（可能除零）'],
        [{ height: -170 }, '计算结果无效（可能除零）'],
    ] as const)('%j fails with %s', (change, error) => {
        expect(computeBodyFat({ ...BODY_FAT_DEFAULTS, ...change })).toEqual({ ok: false, error });
    });

    it('labels the sex switch', () => {
        expect(sexToggleLabel('male')).toBe('男，点此切换');
        expect(sexToggleLabel('female')).toBe('女，点此切换');
    });
});
