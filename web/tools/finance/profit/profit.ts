// Gross margin on the price and markup on the cost.
import { fixed2 } from '../../kit/numbers';

export const PROFIT_DEFAULTS = { cost: 80, price: 100 };

export function computeProfit(cost: number, price: number): { margin: number; markup: number; line: string } {
    const margin = price === 0 ? 0 : ((price - cost) / price) * 100;
    const markup = cost === 0 ? 0 : ((price - cost) / cost) * 100;
    return { margin, markup, line: `毛利率 ${fixed2(margin)}%，加成率 ${fixed2(markup)}%` };
}
