import { useMemo, useState } from 'react';
import { ToolFrame } from '../../kit';
import { NumberFields } from '../../calc/shared/fields';
import { ResultLines } from '../../calc/shared/ResultLines';
import { computeCompound, COMPOUND_DEFAULTS, type CompoundInput } from './compound';

const FIELDS: ReadonlyArray<[keyof CompoundInput, string]> = [
    ['principal', '本金'],
    ['rate', '年利率 %'],
    ['years', '年数'],
    ['periods', '每年计息次数'],
];

export default function Compound() {
    const [input, setInput] = useState<CompoundInput>(COMPOUND_DEFAULTS);
    const result = useMemo(() => {
        const outcome = computeCompound(input);
        return outcome.ok ? { ...outcome, lines: [outcome.line] } : outcome;
    }, [input]);
    return (
        <ToolFrame scroll>
            <NumberFields fields={FIELDS} value={input} onChange={setInput} />
            <ResultLines result={result} />
        </ToolFrame>
    );
}
