import { useMemo, useState } from 'react';
import { initialText, ToolFrame, ToolNote, type ToolProps } from '../../kit';
import { DecimalFields } from '../shared/fields';
import { ResultLines } from '../shared/ResultLines';
import { computeOhm, OHM_FIELDS, OHM_HINT, type OhmInput } from './ohm';

export default function Ohm({ initialInput }: ToolProps) {
    const [input, setInput] = useState<OhmInput>(() => ({ v: initialText(initialInput), i: '', r: '', p: '' }));
    const result = useMemo(() => computeOhm(input), [input]);
    return (
        <ToolFrame scroll>
            <ToolNote>{OHM_HINT}</ToolNote>
            <DecimalFields
                grid
                fields={OHM_FIELDS.map(({ key, label }) => [key, label] as const)}
                value={input}
                onChange={setInput}
            />
            <ResultLines result={result} copyLabel="复制结果" copyText={result.ok ? result.copyText : ''}>
                {result.ok && result.note && <ToolNote>{result.note}</ToolNote>}
            </ResultLines>
        </ToolFrame>
    );
}
