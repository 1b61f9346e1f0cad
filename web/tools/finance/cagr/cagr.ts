// Total return, compound annual growth rate and the rule-of-72 doubling time.
import { fail, type ToolResult } from '../../kit/types';
import { fixed2, roundTo } from '../../kit/numbers';

export const CAGR_DEFAULTS = { initial: '10000', final: '20000', years: '5' };
export const CAGR_FORMULA = 'CAGR = (期末/期初)^(1/年数) − 1';

export function computeCagr(
    initialText: string,
    finalText: string,
    yearsText: string,
): ToolResult<{ total: number; cagr: number; doubling: number | null; lines: string[]; copyText: string }> {
    const [initial, final, years] = [initialText, finalText, yearsText].map(Number) as [number, number, number];
    if ([initial, final, years].some(Number.isNaN)) return fail('请输入有效数字');
    if (!(initial > 0)) return fail('初始投入必须大于 0');
    if (!(years > 0)) return fail('持有年数必须大于 0');
    if (final < 0) return fail('期末价值不能为负');

    const total = roundTo(((final - initial) / initial) * 100, 2);
    const cagr = final === 0 ? -100 : roundTo(((final / initial) ** (1 / years) - 1) * 100, 2);
    const doubling = cagr > 0 ? roundTo(72 / cagr, 2) : null;
    return {
        ok: true,
        total,
        cagr,
        doubling,
        lines: [
            `总收益率：${fixed2(total)}%`,
            `CAGR：${fixed2(cagr)}%`,
            doubling === null ? '收益非正，无法估算翻倍年数' : `按 72 法则约 ${fixed2(doubling)} 年翻倍`,
        ],
        copyText:
            `总收益 ${fixed2(total)}%，年化(CAGR) ${fixed2(cagr)}%` +
            (doubling === null ? '' : `，按 72 法则约 ${fixed2(doubling)} 年翻倍`),
    };
}
