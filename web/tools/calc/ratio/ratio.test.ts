// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { allocateCents, computeRatio, RATIO_DEFAULTS } from './ratio';

const amounts = (total: string, ratio: string) => {
    const result = computeRatio(total, ratio);
    return result.ok ? result.shares.map((share) => `${share.name} ${share.amount}`) : result.error;
};

describe('computeRatio', () => {
    it('splits the defaults 1000 by 3:2:1', () => {
        expect(computeRatio(RATIO_DEFAULTS.total, RATIO_DEFAULTS.ratio)).toMatchObject({
            ok: true,
            shares: [
                { name: '份1', line: '份1（3）：500.00' },
                { name: '份2', line: '份2（2）：333.33' },
                { name: '份3', line: '份3（1）：166.67' },
            ],
            simplified: '化简比例：3:2:1 · 合计校验通过',
            sumLine: '合计：1000.00 / 1000.00',
            copyText: '份1：500.00\n份2：333.33\n份3：166.67',
        });
    });

    it.each([
        ['100', '1:1:1', ['份1 33.34', '份2 33.33', '份3 33.33']],
        ['0.02', '1:1:1', ['份1 0.01', '份2 0.01', '份3 0.00']],
        ['100', ' 1 ： 1：\n1 ', ['份1 33.34', '份2 33.33', '份3 33.33']],
        ['100', '1,2，1', ['份1 25.00', '份2 50.00', '份3 25.00']],
        ['100', '房租 2\n\n水电 1', ['房租 66.67', '水电 33.33']],
        ['100', '  我的 房租   2 \n1', ['我的 房租 66.67', '份2 33.33']],
        ['10', '0.1:0.2', ['份1 3.33', '份2 6.67']],
        ['1', '1:1:1:1:1:1:1', ['份1 0.15', '份2 0.15', '份3 0.14', '份4 0.14', '份5 0.14', '份6 0.14', '份7 0.14']],
        ['100.005', '1', ['份1 100.01']],
        ['5', '7', ['份1 5.00']],
    ])('%s split by %j', (total, ratio, shares) => {
        expect(amounts(total, ratio)).toEqual(shares);
    });

    it('names the line shares and simplifies the ratio', () => {
        const result = computeRatio('100', '房租 2\n水电 1');
        expect(result).toMatchObject({ ok: true, simplified: '化简比例：2:1 · 合计校验通过' });
        expect(result.ok && result.shares.map((s) => s.line)).toEqual(['房租（2）：66.67', '水电（1）：33.33']);
        expect(computeRatio('10', '0.5:1.5')).toMatchObject({ simplified: '化简比例：1:3 · 合计校验通过' });
        expect(computeRatio('10', '4:6:8')).toMatchObject({ simplified: '化简比例：2:3:4 · 合计校验通过' });
    });

    it.each([
        ['0', '1:1', '总额须为正数'],
        ['', '1:1', '总额须为正数'],
        ['-5', '1:1', '总额须为正数'],
        ['abc', '1:1', '总额须为正数'],
        ['Infinity', '1:1', '总额须为正数'],
        ['100', '  \n ', '请输入比例'],
        ['100', '房租 2\n水电', '第 2 行格式无效，请用「名称 权重」或「3:2:1」'],
        ['100', '2\n3:1', '第 2 行格式无效，请用「名称 权重」或「3:2:1」'],
        ['100', '3 2:1', '第 1 行格式无效，请用「名称 权重」或「3:2:1」'],
        ['100', 'a b, c', '第 1 行格式无效，请用「名称 权重」或「3:2:1」'],
        ['100', '3:0:1', '比例须为正数'],
        ['100', '1.2.3:1', '比例须为正数'],
        ['100', '1,,2', '比例须为正数'],
        ['100', '1,x', '比例须为正数'],
        ['100', '房租 0', '比例须为正数'],
    ])('%j split by %j fails with %s', (total, ratio, error) => {
        expect(computeRatio(total, ratio)).toEqual({ ok: false, error });
    });
});

describe('allocateCents', () => {
    it('always hands out every cent, leftovers to the largest remainders, ties to the earlier share', () => {
        expect(allocateCents(10n, [1, 1, 1])).toEqual([4n, 3n, 3n]);
        expect(allocateCents(10n, [1, 2, 1, 2])).toEqual([2n, 3n, 2n, 3n]);
        expect(allocateCents(100n, [1 / 3, 1 / 3, 1 / 3])).toEqual([34n, 33n, 33n]);
        expect(allocateCents(1n, [0.1, 0.2])).toEqual([0n, 1n]);
        expect(allocateCents(3n, [0.1, 0.2])).toEqual([1n, 2n]);
        expect(allocateCents(1000n, [1e-7, 1e21])).toEqual([0n, 1000n]);
        const many = allocateCents(999_999_999_999_999_999n, [3, 7, 11, 13, 1e-9]);
        expect(many.reduce((a, b) => a + b, 0n)).toBe(999_999_999_999_999_999n);
    });

    it('takes more weights than a call takes arguments', () => {
        const shares = allocateCents(200_001n, [...Array<number>(199_999).fill(1), 0.5]);
        expect(shares.slice(0, 2)).toEqual([2n, 1n]);
        expect(shares.at(-1)).toBe(1n);
        expect(shares.reduce((a, b) => a + b, 0n)).toBe(200_001n);
    });
});
