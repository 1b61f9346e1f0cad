import { useMemo, useState } from 'react';
import { DecimalField, initialText, ToolFrame, ToolTextArea, type ToolProps } from '../../kit';
import { ResultLines } from '../shared/ResultLines';
import { computeRatio, RATIO_DEFAULTS, RATIO_LABEL } from './ratio';

export default function Ratio({ initialInput }: ToolProps) {
    const [total, setTotal] = useState(() => initialText(initialInput, RATIO_DEFAULTS.total));
    const [ratio, setRatio] = useState(RATIO_DEFAULTS.ratio);
    const result = useMemo(() => {
        const outcome = computeRatio(total, ratio);
        if (!outcome.ok) return outcome;
        return { ...outcome, lines: [...outcome.shares.map((s) => s.line), outcome.simplified, outcome.sumLine] };
    }, [total, ratio]);
    return (
        <ToolFrame scroll>
            <DecimalField label="总额" value={total} onChange={setTotal} />
            <ToolTextArea label={RATIO_LABEL} showLabel grow={false} rows={3} value={ratio} onChange={setRatio} />
            <ResultLines result={result} copyLabel="复制结果" copyText={result.ok ? result.copyText : ''} />
        </ToolFrame>
    );
}
