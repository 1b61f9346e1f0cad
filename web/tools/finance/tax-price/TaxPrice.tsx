import { useMemo, useState } from 'react';
import { ChoiceChips, DecimalField, initialText, ToolFrame, ToolNote, ToolRow, type ToolProps } from '../../kit';
import { ResultLines } from '../../calc/shared/ResultLines';
import {
    computeTaxPrice,
    isRateChipSelected,
    TAX_DIRECTIONS,
    TAX_FORMULA,
    TAX_PRICE_DEFAULTS,
    TAX_RATE_CHIPS,
    type TaxDirection,
} from './taxPrice';

export default function TaxPrice({ initialInput }: ToolProps) {
    const [direction, setDirection] = useState<TaxDirection>(TAX_PRICE_DEFAULTS.direction);
    const [amount, setAmount] = useState(() => initialText(initialInput, TAX_PRICE_DEFAULTS.amount));
    const [rate, setRate] = useState(TAX_PRICE_DEFAULTS.rate);
    const result = useMemo(() => computeTaxPrice(direction, amount, rate), [direction, amount, rate]);
    const selectedChip = TAX_RATE_CHIPS.find((chip) => isRateChipSelected(rate, chip)) ?? -1;
    return (
        <ToolFrame scroll>
            <ChoiceChips
                label="方向"
                value={direction}
                options={TAX_DIRECTIONS.map((d) => ({ value: d.id, label: d.label }))}
                onChange={setDirection}
            />
            <DecimalField
                label={TAX_DIRECTIONS.find((d) => d.id === direction)!.amountLabel}
                value={amount}
                onChange={setAmount}
            />
            <DecimalField label="税率（%）" value={rate} onChange={setRate} />
            <ToolRow>
                <ChoiceChips<number>
                    label="常用税率"
                    value={selectedChip}
                    options={TAX_RATE_CHIPS.map((chip) => ({ value: chip, label: `${chip}%` }))}
                    onChange={(chip) => setRate(String(chip))}
                />
            </ToolRow>
            <ResultLines result={result} copyLabel="复制结论" copyText={result.ok ? result.copyText : ''} />
            <ToolNote>{TAX_FORMULA}</ToolNote>
        </ToolFrame>
    );
}
