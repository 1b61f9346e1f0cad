// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { computeProfit, PROFIT_DEFAULTS } from './profit';

describe('computeProfit', () => {
    it.each([
        [PROFIT_DEFAULTS.cost, PROFIT_DEFAULTS.price, '毛利率 20.00%，加成率 25.00%'],
        [120, 100, '毛利率 -20.00%，加成率 -16.67%'],
        [80, 0, '毛利率 0.00%，加成率 -100.00%'],
        [0, 100, '毛利率 100.00%，加成率 0.00%'],
        [0, 0, '毛利率 0.00%，加成率 0.00%'],
    ])('cost %s, price %s', (cost, price, line) => {
        expect(computeProfit(cost, price).line).toBe(line);
    });
});
