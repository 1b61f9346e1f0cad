import { useMemo, useState } from 'react';
import { DecimalField, initialText, ToolFrame, ToolNote, type ToolProps } from '../../kit';
import { ResultLines } from '../../calc/shared/ResultLines';
import { CAGR_DEFAULTS, CAGR_FORMULA, computeCagr } from './cagr';

export default function Cagr({ initialInput }: ToolProps) {
    const [initial, setInitial] = useState(() => initialText(initialInput, CAGR_DEFAULTS.initial));
    const [final, setFinal] = useState(CAGR_DEFAULTS.final);
    const [years, setYears] = useState(CAGR_DEFAULTS.years);
    const result = useMemo(() => computeCagr(initial, final, years), [initial, final, years]);
    return (
        <ToolFrame scroll>
            <DecimalField label="初始投入" value={initial} onChange={setInitial} />
            <DecimalField label="期末价值" value={final} onChange={setFinal} />
            <DecimalField label="持有年数" value={years} onChange={setYears} />
            <ResultLines result={result} copyLabel="复制结论" copyText={result.ok ? result.copyText : ''} />
            <ToolNote>{CAGR_FORMULA}</ToolNote>
        </ToolFrame>
    );
}
