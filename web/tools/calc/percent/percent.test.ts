// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { computePercent, PERCENT_DEFAULTS } from './percent';

describe('computePercent', () => {
    it.each([
        [PERCENT_DEFAULTS.mode, PERCENT_DEFAULTS.a, PERCENT_DEFAULTS.b, '25 是 100 的百分比：25%'],
        ['part_of_whole', '1', '3', '1 是 3 的百分比：33.33333333%'],
        ['change', '80', '100', '从 80 到 100 的涨跌幅：25%'],
        ['change', '100', '80', '从 100 到 80 的涨跌幅：-20%'],
        ['what_is_percent', '15', '200', '15% 的 200 是多少：30'],
        ['what_is_percent', '7', '0.1', '7% 的 0.1 是多少：0.007'],
        ['reverse', '25', '50', '50 是多少的 25%：200'],
        ['reverse', '3', '1', '1 是多少的 3%：33.33333333'],
    ])('%s of %s and %s', (mode, a, b, line) => {
        expect(computePercent(mode, a, b)).toEqual({ ok: true, line });
    });

    it.each([
        ['part_of_whole', 'x', '1', '请输入有效数字'],
        ['part_of_whole', '1', '1%', '请输入有效数字'],
        ['part_of_whole', '1', '', '整体不能为 0'],
        ['change', '0', '5', '原值不能为 0'],
        ['reverse', '0', '5', '百分比不能为 0'],
        ['ratio', '1', '2', '未知模式'],
    ])('%s of %j and %j fails with %s', (mode, a, b, error) => {
        expect(computePercent(mode, a, b)).toEqual({ ok: false, error });
    });
});
