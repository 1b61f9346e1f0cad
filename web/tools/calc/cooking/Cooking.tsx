import { useMemo, useState } from 'react';
import { initialText, ToolFrame, ToolNote, type ToolProps } from '../../kit';
import { ValueUnitFields } from '../shared/fields';
import { ResultLines } from '../shared/ResultLines';
import { convertCooking, COOKING_NOTE, COOKING_SAMPLE, COOKING_UNITS } from './cooking';

export default function Cooking({ initialInput }: ToolProps) {
    const [value, setValue] = useState(() => initialText(initialInput, COOKING_SAMPLE.value));
    const [unit, setUnit] = useState(COOKING_SAMPLE.unit);
    const result = useMemo(() => {
        const outcome = convertCooking(value, unit);
        return outcome.ok ? { ...outcome, lines: outcome.rows } : outcome;
    }, [value, unit]);
    return (
        <ToolFrame scroll>
            <ValueUnitFields
                value={value}
                unit={unit}
                units={COOKING_UNITS.map((u) => ({ value: u.id, label: u.label }))}
                onValue={setValue}
                onUnit={setUnit}
                sample={COOKING_SAMPLE}
            />
            <ResultLines result={result} copyLabel="复制结果" copyText={result.ok ? result.copyText : ''} />
            <ToolNote>{COOKING_NOTE}</ToolNote>
        </ToolFrame>
    );
}
