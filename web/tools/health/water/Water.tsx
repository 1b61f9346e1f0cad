import { useMemo, useState } from 'react';
import { ChoiceChips, DecimalField, initialText, ToolFrame, ToolNote, type ToolProps } from '../../kit';
import { ResultLines } from '../../calc/shared/ResultLines';
import { CLIMATES, computeWater, WATER_DEFAULTS, WATER_NOTE, type Climate } from './water';

export default function Water({ initialInput }: ToolProps) {
    const [weight, setWeight] = useState(() => initialText(initialInput, WATER_DEFAULTS.weight));
    const [minutes, setMinutes] = useState(WATER_DEFAULTS.minutes);
    const [climate, setClimate] = useState<Climate>(WATER_DEFAULTS.climate);
    const result = useMemo(() => computeWater(weight, minutes, climate), [weight, minutes, climate]);
    return (
        <ToolFrame scroll>
            <div className="grid grid-cols-2 gap-2">
                <DecimalField label="体重（kg）" value={weight} onChange={setWeight} />
                <DecimalField label="每日运动（分钟）" value={minutes} onChange={setMinutes} />
            </div>
            <ChoiceChips
                label="气候"
                value={climate}
                options={CLIMATES.map((c) => ({ value: c.id, label: c.label }))}
                onChange={setClimate}
            />
            <ResultLines result={result} copyLabel="复制结论" copyText={result.ok ? result.copyText : ''} />
            <ToolNote>{WATER_NOTE}</ToolNote>
        </ToolFrame>
    );
}
