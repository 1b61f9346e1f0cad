import { useMemo, useState } from 'react';
import { SecondaryButton, ToolFrame, ToolRow } from '../../kit';
import { NumberFields } from '../../calc/shared/fields';
import { ResultLines } from '../../calc/shared/ResultLines';
import { BODY_FAT_DEFAULTS, computeBodyFat, sexToggleLabel, type BodyFatInput } from './bodyFat';

const FIELDS: ReadonlyArray<[keyof Omit<BodyFatInput, 'sex'>, string]> = [
    ['height', '身高 cm'],
    ['neck', '颈围 cm'],
    ['waist', '腰围 cm'],
    ['hip', '臀围 cm'],
];

export default function BodyFat() {
    const [input, setInput] = useState<BodyFatInput>(BODY_FAT_DEFAULTS);
    const result = useMemo(() => {
        const outcome = computeBodyFat(input);
        return outcome.ok ? { ...outcome, lines: [outcome.line] } : outcome;
    }, [input]);
    return (
        <ToolFrame scroll>
            <ToolRow>
                <SecondaryButton
                    onClick={() =>
                        setInput((current) => ({ ...current, sex: current.sex === 'male' ? 'female' : 'male' }))
                    }
                >
                    {sexToggleLabel(input.sex)}
                </SecondaryButton>
            </ToolRow>
            <NumberFields
                fields={FIELDS.filter(([key]) => key !== 'hip' || input.sex === 'female')}
                value={input}
                onChange={setInput}
            />
            <ResultLines result={result} />
        </ToolFrame>
    );
}
