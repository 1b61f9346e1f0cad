import { useState } from 'react';
import {
    ChoiceChips,
    DecimalField,
    initialText,
    PrimaryButton,
    ToolFrame,
    ToolRow,
    type ToolProps,
    type ToolResult,
} from '../../kit';
import { ResultLines } from '../shared/ResultLines';
import { computePercent, PERCENT_DEFAULTS, PERCENT_MODES, type PercentMode } from './percent';

export default function Percent({ initialInput }: ToolProps) {
    const [mode, setMode] = useState<PercentMode>(PERCENT_DEFAULTS.mode);
    const [a, setA] = useState(() => initialText(initialInput, PERCENT_DEFAULTS.a));
    const [b, setB] = useState(PERCENT_DEFAULTS.b);
    const [result, setResult] = useState<ToolResult<{ lines: string[] }> | null>(null);
    const labels = PERCENT_MODES.find((m) => m.id === mode)!;
    return (
        <ToolFrame scroll>
            <ChoiceChips
                label="模式"
                value={mode}
                options={PERCENT_MODES.map((m) => ({ value: m.id, label: m.label }))}
                onChange={setMode}
            />
            <div className="grid grid-cols-2 gap-2">
                <DecimalField label={labels.a} value={a} onChange={setA} />
                <DecimalField label={labels.b} value={b} onChange={setB} />
            </div>
            <ToolRow>
                <PrimaryButton
                    onClick={() => {
                        const outcome = computePercent(mode, a, b);
                        setResult(outcome.ok ? { ok: true, lines: [outcome.line] } : outcome);
                    }}
                >
                    计算
                </PrimaryButton>
            </ToolRow>
            <ResultLines result={result} />
        </ToolFrame>
    );
}
