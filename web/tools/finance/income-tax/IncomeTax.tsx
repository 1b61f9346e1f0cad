import { useMemo, useState } from 'react';
import { ToolFrame, ToolNote } from '../../kit';
import { NumberFields } from '../../calc/shared/fields';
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
            <NumberFields grid fields={FIELDS} value={input} onChange={setInput} />
            <ResultLines result={result} />
            <ToolNote>{INCOME_TAX_NOTE}</ToolNote>
        </ToolFrame>
    );
}
