import { useMemo, useState } from 'react';
import { DecimalField, initialText, ToolFrame, ToolNote, type ToolProps } from '../../kit';
import { ResultLines } from '../shared/ResultLines';
import { computeOhm, OHM_FIELDS, OHM_HINT, type OhmInput } from './ohm';

export default function Ohm({ initialInput }: ToolProps) {
    const [input, setInput] = useState<OhmInput>(() => ({ v: initialText(initialInput), i: '', r: '', p: '' }));
    const result = useMemo(() => computeOhm(input), [input]);
    return (
        <ToolFrame scroll>
            <ToolNote>{OHM_HINT}</ToolNote>
            <div className="grid grid-cols-2 gap-2">
                {OHM_FIELDS.map(({ key, label }) => (
                    <DecimalField
                        key={key}
                        label={label}
                        value={input[key]}
                        onChange={(value) => setInput((current) => ({ ...current, [key]: value }))}
                    />
                ))}
            </div>
            <ResultLines result={result} copyLabel="复制结果" copyText={result.ok ? result.copyText : ''}>
                {result.ok && result.note && <ToolNote>{result.note}</ToolNote>}
            </ResultLines>
        </ToolFrame>
    );
}
