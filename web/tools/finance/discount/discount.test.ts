// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { computeDiscount, DISCOUNT_DEFAULTS, type DiscountInput } from './discount';

const discount = (change: Partial<DiscountInput>) => computeDiscount({ ...DISCOUNT_DEFAULTS, ...change });

describe('computeDiscount', () => {
    it('gives the defaults: 8 折 then 200 − 20', () => {
        expect(computeDiscount(DISCOUNT_DEFAULTS)).toEqual({
            ok: true,
            afterDiscount: 239.2,
            paid: 219.2,
            saved: 79.8,
            savedPercent: 26.69,
            tip: '',
            lines: ['折后价：239.20 元', '实付：219.20 元 · 优惠：79.80 元（26.69%）'],
            copyText: '原价 299.00，折后 239.20，实付 219.20，省 79.80（26.69%）',
        });
    });

    it('tips how much is missing when the list price is below the threshold', () => {
        expect(discount({ price: '150' })).toMatchObject({
            ok: true,
            paid: 120,
            tip: '还差 50 元可减 20 元',
            lines: ['折后价：120.00 元', '实付：120.00 元 · 优惠：30.00 元（20.00%）', '还差 50 元可减 20 元'],
            copyText: '原价 150.00，折后 120.00，实付 120.00，省 30.00（20.00%）；还差 50 元可减 20 元',
        });
        expect(discount({ price: '150.5', reduction: '19.9' })).toMatchObject({ tip: '还差 49.50 元可减 19.90 元' });
    });

    it.each([
        [{ kind: 'percent', discount: '15' }, 254.15, 234.15],
        [{ kind: 'percent', discount: '0' }, 299, 279],
        [{ kind: 'fold', discount: '10' }, 299, 279],
        [{ threshold: '', reduction: '20' }, 239.2, 239.2],
        [{ threshold: '0', reduction: '0' }, 239.2, 239.2],
        [{ threshold: 'x', reduction: '20' }, 239.2, 239.2],
        [{ threshold: '0', reduction: '500' }, 239.2, 0],
        [{ member: '9.5' }, 239.2, 208.24],
        [{ member: '0' }, 239.2, 219.2],
        [{ member: 'vip' }, 239.2, 219.2],
        [{ price: '0' }, 0, 0],
    ] as const)('%j gives %s after discount and %s paid', (change, afterDiscount, paid) => {
        expect(discount(change)).toMatchObject({ ok: true, afterDiscount, paid });
    });

    it('gives 0 % saved on a price of 0', () => {
        expect(discount({ price: '0' })).toMatchObject({ savedPercent: 0, tip: '还差 200 元可减 20 元' });
    });

    it.each([
        [{ price: '' }, '请输入有效原价'],
        [{ price: 'abc', discount: 'x' }, '请输入有效原价'],
        [{ price: '-1', discount: 'x' }, '原价不能为负数'],
        [{ discount: 'x', threshold: '-1' }, '请输入有效折扣'],
        [{ discount: '' }, '请输入有效折扣'],
        [{ kind: 'percent', discount: ' ' }, '请输入有效折扣'],
        [{ discount: '0' }, '几折须在 0–10 之间（不含 0）'],
        [{ discount: '10.5' }, '几折须在 0–10 之间（不含 0）'],
        [{ kind: 'percent', discount: '101' }, '折扣百分比须在 0–100 之间'],
        [{ kind: 'percent', discount: '-1' }, '折扣百分比须在 0–100 之间'],
        [{ threshold: '-1', member: '11' }, '满减门槛与减额不能为负'],
        [{ reduction: '-5' }, '满减门槛与减额不能为负'],
        [{ member: '11' }, '会员折须在 0–10 之间（不含 0）'],
        [{ member: '-8' }, '会员折须在 0–10 之间（不含 0）'],
    ] as const)('%j fails with %s', (change, error) => {
        expect(discount(change)).toEqual({ ok: false, error });
    });
});
