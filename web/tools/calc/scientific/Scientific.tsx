import { useState } from 'react';
import { PrimaryButton, TextField, ToolFrame, ToolRow, type ToolResult } from '../../kit';
import { ResultLines } from '../shared/ResultLines';
import { evaluateExpression, SCIENTIFIC_SAMPLE } from './scientific';

export default function Scientific() {
    const [expression, setExpression] = useState(SCIENTIFIC_SAMPLE);
    const [result, setResult] = useState<ToolResult<{ lines: string[] }> | null>(null);
    const compute = () => {
        const outcome = evaluateExpression(expression);
        setResult(outcome.ok ? { ok: true, lines: [outcome.text] } : outcome);
    };
    return (
        <ToolFrame scroll>
            <form
                className="contents"
                onSubmit={(event) => {
                    event.preventDefault();
                    compute();
                }}
            >
                <TextField label="算式" value={expression} onChange={setExpression} mono />
                <ToolRow>
                    <PrimaryButton onClick={compute}>计算</PrimaryButton>
                </ToolRow>
            </form>
            <ResultLines result={result} />
        </ToolFrame>
    );
}
