import { useMemo, useState } from 'react';
import { NumberField, ToolFrame, ToolNote } from '../../kit';
import { ResultLines } from '../../calc/shared/ResultLines';
import { computeIncomeTax, INCOME_TAX_NOTE, incomeTaxDefaults, type IncomeTaxInput } from './incomeTax';

const FIELDS: ReadonlyArray<[keyof IncomeTaxInput, string]> = [
    ['wage', '本月税前工资'],
    ['month', '本月第几个月'],
    ['special', '每月专项扣除'],
    ['additional', '累计专项附加'],
    ['withheld', '此前已预扣'],
];

export default function IncomeTax() {
    const [input, setInput] = useState<IncomeTaxInput>(() => incomeTaxDefaults(new Date()));
    const result = useMemo(() => computeIncomeTax(input), [input]);
    return (
        <ToolFrame scroll>
            <div className="grid grid-cols-2 gap-2">
                {FIELDS.map(([key, label]) => (
                    <NumberField
                        key={key}
                        label={label}
                        min={key === 'month' ? 1 : undefined}
                        max={key === 'month' ? 12 : undefined}
                        value={input[key]}
                        onChange={(value) => setInput((current) => ({ ...current, [key]: value }))}
                    />
                ))}
            </div>
            <ResultLines result={result} />
            <ToolNote>{INCOME_TAX_NOTE}</ToolNote>
        </ToolFrame>
    );
}
