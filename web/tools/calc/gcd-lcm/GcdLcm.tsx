import { useMemo, useState } from 'react';
import { initialText, TextField, ToolFrame, type ToolProps } from '../../kit';
import { ResultLines } from '../shared/ResultLines';
import { computeGcdLcm, GCD_LCM_SAMPLE } from './gcdLcm';

export default function GcdLcm({ initialInput }: ToolProps) {
    const [text, setText] = useState(() => initialText(initialInput, GCD_LCM_SAMPLE));
    const result = useMemo(() => computeGcdLcm(text), [text]);
    return (
        <ToolFrame scroll>
            <TextField label="正整数（2–10 个，逗号或空格分隔）" value={text} onChange={setText} mono />
            <ResultLines result={result} copyLabel="复制结论" copyText={result.ok ? result.copyText : ''} />
        </ToolFrame>
    );
}
