// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { computeHeartRate, HEART_RATE_DEFAULTS } from './heartRate';

describe('computeHeartRate', () => {
    it('gives age 30 its zones by percentage', () => {
        expect(computeHeartRate(HEART_RATE_DEFAULTS.age, HEART_RATE_DEFAULTS.resting)).toMatchObject({
            ok: true,
            maximum: 190,
            karvonen: false,
            lines: [
                '最大心率：190 bpm',
                '热身（50–60%）：95–114 bpm',
                '燃脂（60–70%）：114–133 bpm',
                '有氧（70–80%）：133–152 bpm',
                '无氧（80–90%）：152–171 bpm',
                '极限（90–100%）：171–190 bpm',
            ],
            copyText: '最大心率 190 bpm（百分比法）；热身 95–114；燃脂 114–133；有氧 133–152；无氧 152–171；极限 171–190',
        });
    });

    it('uses Karvonen with a resting rate', () => {
        const result = computeHeartRate('30', '60');
        expect(result).toMatchObject({ ok: true, maximum: 190, karvonen: true });
        expect(result.ok && result.lines.slice(0, 3)).toEqual([
            '最大心率：190 bpm（Karvonen）',
            '热身（50–60%）：125–138 bpm',
            '燃脂（60–70%）：138–151 bpm',
        ]);
        expect(result.ok && result.copyText).toMatch(/^最大心率 190 bpm（Karvonen）；热身 125–138；燃脂 138–151；/);
    });

    it.each([
        ['30', '0', false],
        ['30', '  ', false],
        ['45.5', '', false],
    ])('age %j, resting %j', (age, resting, karvonen) => {
        expect(computeHeartRate(age, resting)).toMatchObject({ ok: true, karvonen });
    });

    it('rounds the maximum down', () => {
        expect(computeHeartRate('45.5', '')).toMatchObject({ maximum: 174 });
    });

    it.each([
        ['abc', '', '请输入有效年龄'],
        ['', '', '年龄须在 1–120 之间'],
        ['0', '', '年龄须在 1–120 之间'],
        ['121', 'x', '年龄须在 1–120 之间'],
        ['30', 'x', '请输入有效静息心率'],
        ['30', '-60', '静息心率须为正且低于最大心率'],
        ['30', '190', '静息心率须为正且低于最大心率'],
    ])('age %j, resting %j fails with %s', (age, resting, error) => {
        expect(computeHeartRate(age, resting)).toEqual({ ok: false, error });
    });
});
