// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { CAGR_DEFAULTS, computeCagr } from './cagr';

describe('computeCagr', () => {
    it('gives the defaults: doubled in 5 years', () => {
        expect(computeCagr(CAGR_DEFAULTS.initial, CAGR_DEFAULTS.final, CAGR_DEFAULTS.years)).toEqual({
            ok: true,
            total: 100,
            cagr: 14.87,
            doubling: 4.84,
            lines: ['总收益率：100.00%', 'CAGR：14.87%', '按 72 法则约 4.84 年翻倍'],
            copyText: '总收益 100.00%，年化(CAGR) 14.87%，按 72 法则约 4.84 年翻倍',
        });
    });

    it.each([
        ['100', '0', '3', -100, -100],
        ['100', '50', '1', -50, -50],
        ['100', '100', '7', 0, 0],
        ['100', '100.001', '10', 0, 0],
    ])('%s → %s over %s years has no doubling time', (initial, final, years, total, cagr) => {
        const result = computeCagr(initial, final, years);
        expect(result).toMatchObject({ ok: true, total, cagr, doubling: null });
        expect(result.ok && result.lines[2]).toBe('收益非正，无法估算翻倍年数');
        expect(result.ok && result.copyText).toBe(`总收益 ${total.toFixed(2)}%，年化(CAGR) ${cagr.toFixed(2)}%`);
    });

    it.each([
        ['x', '1', '1', '请输入有效数字'],
        ['0', '-1', '0', '初始投入必须大于 0'],
        ['', '1', '1', '初始投入必须大于 0'],
        ['1', '-1', '0', '持有年数必须大于 0'],
        ['1', '-1', '1', '期末价值不能为负'],
    ])('%j %j %j fails with %s', (initial, final, years, error) => {
        expect(computeCagr(initial, final, years)).toEqual({ ok: false, error });
    });
});
