import { useState } from 'react';
import { NumberField, ToolFrame } from '../../kit';
import { ResultLines } from '../../calc/shared/ResultLines';
import { computeProfit, PROFIT_DEFAULTS } from './profit';

export default function Profit() {
    const [cost, setCost] = useState(PROFIT_DEFAULTS.cost);
    const [price, setPrice] = useState(PROFIT_DEFAULTS.price);
    return (
        <ToolFrame scroll>
            <NumberField label="成本" value={cost} onChange={setCost} />
            <NumberField label="售价" value={price} onChange={setPrice} />
            <ResultLines result={{ ok: true, lines: [computeProfit(cost, price).line] }} />
        </ToolFrame>
    );
}
