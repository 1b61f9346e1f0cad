// What is paid after a discount, a threshold reduction and a member discount on top.
import { fail, type ToolResult } from '../../kit/types';
import { fixed2, isBlank, roundTo } from '../../kit/numbers';

export type DiscountKind = 'fold' | 'percent';
export const DISCOUNT_KINDS: ReadonlyArray<{ id: DiscountKind; label: string; field: string }> = [
    { id: 'fold', label: '几折', field: '折扣（几折）' },
    { id: 'percent', label: '减百分之几', field: '折扣（%）' },
];

export interface DiscountInput {
    price: string;
    kind: DiscountKind;
    discount: string;
    threshold: string;
    reduction: string;
    member: string;
}

export const DISCOUNT_DEFAULTS: DiscountInput = {
    price: '299',
    kind: 'fold',
    discount: '8',
    threshold: '200',
    reduction: '20',
    member: '',
};

export interface DiscountResult {
    afterDiscount: number;
    paid: number;
    saved: number;
    savedPercent: number;
    tip: string;
    lines: string[];
    copyText: string;
}

const tipAmount = (value: number): string => (Number.isInteger(value) ? String(value) : fixed2(value));

function discountFactor(kind: DiscountKind, text: string): number | string {
    const value = Number(text);
    // A blank discount is no discount the user gave; it is not read as 0.
    if (isBlank(text) || Number.isNaN(value)) return '请输入有效折扣';
    if (kind === 'fold') return value > 0 && value <= 10 ? value / 10 : '几折须在 0–10 之间（不含 0）';
    return value >= 0 && value <= 100 ? 1 - value / 100 : '折扣百分比须在 0–100 之间';
}

export function computeDiscount(input: DiscountInput): ToolResult<DiscountResult> {
    const price = Number(input.price);
    if (isBlank(input.price) || Number.isNaN(price)) return fail('请输入有效原价');
    if (price < 0) return fail('原价不能为负数');
    const factor = discountFactor(input.kind, input.discount);
    if (typeof factor === 'string') return fail(factor);

    const afterDiscount = roundTo(price * factor, 2);
    let paid = afterDiscount;
    let tip = '';
    const threshold = Number(input.threshold);
    const reduction = Number(input.reduction);
    const reductionGiven =
        !isBlank(input.threshold) &&
        !isBlank(input.reduction) &&
        !Number.isNaN(threshold) &&
        !Number.isNaN(reduction) &&
        !(threshold === 0 && reduction === 0);
    if (reductionGiven) {
        if (threshold < 0 || reduction < 0) return fail('满减门槛与减额不能为负');
        if (price >= threshold) paid = roundTo(Math.max(0, paid - reduction), 2);
        else tip = `还差 ${tipAmount(roundTo(threshold - price, 2))} 元可减 ${tipAmount(reduction)} 元`;
    }
    const member = Number(input.member);
    if (!isBlank(input.member) && !Number.isNaN(member) && member !== 0) {
        if (!(member > 0 && member <= 10)) return fail('会员折须在 0–10 之间（不含 0）');
        paid = roundTo((paid * member) / 10, 2);
    }
    const saved = roundTo(price - paid, 2);
    const savedPercent = price === 0 ? 0 : roundTo((saved / price) * 100, 2);

    const [p, a, pd, s, sp] = [price, afterDiscount, paid, saved, savedPercent].map(fixed2);
    return {
        ok: true,
        afterDiscount,
        paid,
        saved,
        savedPercent,
        tip,
        lines: [`折后价：${a} 元`, `实付：${pd} 元 · 优惠：${s} 元（${sp}%）`, ...(tip ? [tip] : [])],
        copyText: `原价 ${p}，折后 ${a}，实付 ${pd}，省 ${s}（${sp}%）${tip ? `；${tip}` : ''}`,
    };
}
