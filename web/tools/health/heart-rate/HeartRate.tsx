import { useMemo, useState } from 'react';
import { DecimalField, initialText, ToolFrame, ToolNote, type ToolProps } from '../../kit';
import { ResultLines } from '../../calc/shared/ResultLines';
import { computeHeartRate, HEART_RATE_DEFAULTS, HEART_RATE_DISCLAIMER } from './heartRate';

export default function HeartRate({ initialInput }: ToolProps) {
    const [age, setAge] = useState(() => initialText(initialInput, HEART_RATE_DEFAULTS.age));
    const [resting, setResting] = useState(HEART_RATE_DEFAULTS.resting);
    const result = useMemo(() => computeHeartRate(age, resting), [age, resting]);
    return (
        <ToolFrame scroll>
            <div className="grid grid-cols-2 gap-2">
                <DecimalField label="年龄（岁）" inputMode="numeric" value={age} onChange={setAge} />
                <DecimalField label="静息心率（可选）" inputMode="numeric" value={resting} onChange={setResting} />
            </div>
            <ResultLines result={result} copyLabel="复制结论" copyText={result.ok ? result.copyText : ''} />
            <ToolNote>{HEART_RATE_DISCLAIMER}</ToolNote>
        </ToolFrame>
    );
}
