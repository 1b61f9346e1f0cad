import { useMemo, useState } from 'react';
import { ChoiceChips, initialText, ToolFrame, ToolTextArea, type ToolProps } from '../../kit';
import { ResultLines } from '../shared/ResultLines';
import { computeStats, STAT_KIND_LABELS, STAT_SAMPLE, type StatKind } from './statBasic';

export default function StatBasic({ initialInput }: ToolProps) {
    const [text, setText] = useState(() => initialText(initialInput, STAT_SAMPLE));
    const [kind, setKind] = useState<StatKind>('population');
    const result = useMemo(() => computeStats(text, kind), [text, kind]);
    return (
        <ToolFrame scroll>
            <ToolTextArea
                label="一组数字（逗号、空格或换行分隔）"
                showLabel
                grow={false}
                rows={4}
                value={text}
                onChange={setText}
            />
            <ChoiceChips
                label="方差口径"
                value={kind}
                options={(['population', 'sample'] as const).map((id) => ({ value: id, label: STAT_KIND_LABELS[id] }))}
                onChange={setKind}
            />
            <ResultLines result={result} copyLabel="复制结论" copyText={result.ok ? result.copyText : ''} />
        </ToolFrame>
    );
}
