import { useMemo, useState } from 'react';
import { ChoiceChips, DecimalField, initialText, ToolFrame, type ToolProps } from '../../kit';
import { ResultLines } from '../../calc/shared/ResultLines';
import { computeDiscount, DISCOUNT_DEFAULTS, DISCOUNT_KINDS, type DiscountInput } from './discount';

export default function Discount({ initialInput }: ToolProps) {
    const [input, setInput] = useState<DiscountInput>(() => ({
        ...DISCOUNT_DEFAULTS,
        price: initialText(initialInput, DISCOUNT_DEFAULTS.price),
    }));
    const result = useMemo(() => computeDiscount(input), [input]);
    const set = <K extends keyof DiscountInput>(key: K, value: DiscountInput[K]) =>
        setInput((current) => ({ ...current, [key]: value }));
    return (
        <ToolFrame scroll>
            <DecimalField label="原价（元）" value={input.price} onChange={(v) => set('price', v)} />
            <ChoiceChips
                label="折扣方式"
                value={input.kind}
                options={DISCOUNT_KINDS.map((k) => ({ value: k.id, label: k.label }))}
                onChange={(v) => set('kind', v)}
            />
            <DecimalField
                label={DISCOUNT_KINDS.find((k) => k.id === input.kind)!.field}
                value={input.discount}
                onChange={(v) => set('discount', v)}
            />
            <div className="grid grid-cols-2 gap-2">
                <DecimalField label="满减门槛（可空）" value={input.threshold} onChange={(v) => set('threshold', v)} />
                <DecimalField label="满减金额（可空）" value={input.reduction} onChange={(v) => set('reduction', v)} />
            </div>
            <DecimalField label="会员折上折（几折，可空）" value={input.member} onChange={(v) => set('member', v)} />
            <ResultLines result={result} copyLabel="复制结论" copyText={result.ok ? result.copyText : ''} />
        </ToolFrame>
    );
}
