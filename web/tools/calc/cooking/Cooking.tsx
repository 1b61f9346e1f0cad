import { useMemo, useState } from 'react';
import {
    DecimalField,
    initialText,
    SecondaryButton,
    SelectField,
    ToolFrame,
    ToolNote,
    ToolRow,
    type ToolProps,
} from '../../kit';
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
            <div className="grid grid-cols-2 gap-2">
                <DecimalField label="数值" value={value} onChange={setValue} />
                <SelectField
                    label="单位"
                    value={unit}
                    options={COOKING_UNITS.map((u) => ({ value: u.id, label: u.label }))}
                    onChange={setUnit}
                />
            </div>
            <ToolRow>
                <SecondaryButton
                    onClick={() => {
                        setValue(COOKING_SAMPLE.value);
                        setUnit(COOKING_SAMPLE.unit);
                    }}
                >
                    示例
                </SecondaryButton>
            </ToolRow>
            <ResultLines result={result} copyLabel="复制结果" copyText={result.ok ? result.copyText : ''} />
            <ToolNote>{COOKING_NOTE}</ToolNote>
        </ToolFrame>
    );
}
