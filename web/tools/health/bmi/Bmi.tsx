import { useMemo, useState } from 'react';
import { NumberField, ToolFrame } from '../../kit';
import { ResultLines } from '../../calc/shared/ResultLines';
import { BMI_DEFAULTS, computeBmi } from './bmi';

export default function Bmi() {
    const [height, setHeight] = useState(BMI_DEFAULTS.height);
    const [weight, setWeight] = useState(BMI_DEFAULTS.weight);
    const result = useMemo(() => {
        const outcome = computeBmi(height, weight);
        return outcome.ok ? { ...outcome, lines: [outcome.line] } : outcome;
    }, [height, weight]);
    return (
        <ToolFrame scroll>
            <NumberField label="身高 cm" value={height} onChange={setHeight} />
            <NumberField label="体重 kg" value={weight} onChange={setWeight} />
            <ResultLines result={result} />
        </ToolFrame>
    );
}
