import { useMemo, useState } from 'react';
import { ChoiceChips, DecimalField, initialText, ToolFrame, ToolNote, type ToolProps } from '../../kit';
import { ResultLines } from '../../calc/shared/ResultLines';
import { BODY_DATA_DEFAULTS, HEALTH_DISCLAIMER, type BodyData } from '../shared/body';
import { BodyFields } from '../shared/BodyFields';
import { ACTIVITIES, computeTdee, TDEE_DIRECT_DEFAULT, TDEE_MODES, TDEE_NOTE, type Activity, type TdeeMode } from './tdee';

export default function Tdee({ initialInput }: ToolProps) {
    const [mode, setMode] = useState<TdeeMode>('body');
    const [body, setBody] = useState<BodyData>(() => ({
        ...BODY_DATA_DEFAULTS,
        age: initialText(initialInput, BODY_DATA_DEFAULTS.age),
    }));
    const [bmr, setBmr] = useState(TDEE_DIRECT_DEFAULT);
    const [activity, setActivity] = useState<Activity>('moderate');
    const result = useMemo(() => computeTdee({ mode, body, bmr, activity }), [mode, body, bmr, activity]);
    return (
        <ToolFrame scroll>
            <ChoiceChips
                label="计算方式"
                value={mode}
                options={TDEE_MODES.map((m) => ({ value: m.id, label: m.label }))}
                onChange={setMode}
            />
            {mode === 'body' ? (
                <BodyFields value={body} onChange={setBody} />
            ) : (
                <DecimalField label="BMR（kcal/天）" value={bmr} onChange={setBmr} />
            )}
            <ChoiceChips
                label="活动量"
                value={activity}
                options={ACTIVITIES.map((a) => ({ value: a.id, label: a.label }))}
                onChange={setActivity}
            />
            <ResultLines
                result={result}
                notices={result.ok ? result.hints : []}
                copyLabel="复制"
                copyText={result.ok ? result.copyText : ''}
            />
            <ToolNote>{TDEE_NOTE}</ToolNote>
            <ToolNote>{HEALTH_DISCLAIMER}</ToolNote>
        </ToolFrame>
    );
}
