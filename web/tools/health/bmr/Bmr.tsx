import { useMemo, useState } from 'react';
import { initialText, ToolFrame, ToolNote, type ToolProps } from '../../kit';
import { ResultLines } from '../../calc/shared/ResultLines';
import { BODY_DATA_DEFAULTS, HEALTH_DISCLAIMER, type BodyData } from '../shared/body';
import { BodyFields } from '../shared/BodyFields';
import { BMR_NOTE, computeBmr } from './bmr';

export default function Bmr({ initialInput }: ToolProps) {
    const [body, setBody] = useState<BodyData>(() => ({
        ...BODY_DATA_DEFAULTS,
        age: initialText(initialInput, BODY_DATA_DEFAULTS.age),
    }));
    const result = useMemo(() => {
        const outcome = computeBmr(body);
        return outcome.ok ? { ...outcome, lines: [outcome.line, outcome.formula] } : outcome;
    }, [body]);
    return (
        <ToolFrame scroll>
            <BodyFields value={body} onChange={setBody} />
            <ResultLines
                result={result}
                notices={result.ok ? result.hints : []}
                copyLabel="复制"
                copyText={result.ok ? result.copyText : ''}
            />
            <ToolNote>{BMR_NOTE}</ToolNote>
            <ToolNote>{HEALTH_DISCLAIMER}</ToolNote>
        </ToolFrame>
    );
}
