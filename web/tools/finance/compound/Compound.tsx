import { useMemo, useState } from 'react';
import { NumberField, ToolFrame } from '../../kit';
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
            {FIELDS.map(([key, label]) => (
                <NumberField
                    key={key}
                    label={label}
                    value={input[key]}
                    onChange={(value) => setInput((current) => ({ ...current, [key]: value }))}
                />
            ))}
            <ResultLines result={result} />
        </ToolFrame>
    );
}
