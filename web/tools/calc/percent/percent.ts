// Four percentage questions over two numbers A and B.
import { fail, type ToolResult } from '../../kit/types';
import { roundSignificant } from '../../kit/numbers';

export type PercentMode = 'part_of_whole' | 'change' | 'what_is_percent' | 'reverse';

export const PERCENT_MODES: ReadonlyArray<{ id: PercentMode; label: string; a: string; b: string }> = [
    { id: 'part_of_whole', label: 'A 是 B 的几%', a: '部分', b: '整体' },
    { id: 'change', label: '涨跌幅', a: '原值', b: '新值' },
    { id: 'what_is_percent', label: 'A% 的 B', a: '百分比', b: '基数' },
    { id: 'reverse', label: 'B 是多少的 A%', a: '百分比', b: '结果' },
];
export const PERCENT_DEFAULTS = { mode: 'part_of_whole' as PercentMode, a: '25', b: '100' };

export function computePercent(mode: string, aText: string, bText: string): ToolResult<{ line: string }> {
    const a = Number(aText);
    const b = Number(bText);
    if (Number.isNaN(a) || Number.isNaN(b)) return fail('请输入有效数字');
    const show = (label: string, value: number, unit = '') => ({
        ok: true as const,
        line: `${label}：${roundSignificant(value, 10)}${unit}`,
    });
    switch (mode) {
        case 'part_of_whole':
            if (b === 0) return fail('整体不能为 0');
            return show(`${a} 是 ${b} 的百分比`, (a / b) * 100, '%');
        case 'change':
            if (a === 0) return fail('原值不能为 0');
            return show(`从 ${a} 到 ${b} 的涨跌幅`, ((b - a) / a) * 100, '%');
        case 'what_is_percent':
            return show(`${a}% 的 ${b} 是多少`, (a / 100) * b);
        case 'reverse':
            if (a === 0) return fail('百分比不能为 0');
            return show(`${b} 是多少的 ${a}%`, b / (a / 100));
        default:
            return fail('未知模式');
    }
}
