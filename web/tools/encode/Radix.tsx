import { useState } from 'react';
import { ErrorLine, NumberField, ResultBlock, StatusLine, TextField, ToolFrame, ToolRow, useCopyStatus } from '../kit';
import { convertRadix } from './codecs';

export default function Radix() {
    const [text, setText] = useState('255');
    const [from, setFrom] = useState(10);
    const [to, setTo] = useState(16);
    const { status, copy } = useCopyStatus();
    const result = convertRadix(text, from, to);
    return (
        <ToolFrame>
            <TextField label="数值" value={text} onChange={setText} mono />
            <ToolRow className="flex-nowrap">
                <NumberField label="从" value={from} onChange={setFrom} min={2} max={36} step={1} />
                <NumberField label="到" value={to} onChange={setTo} min={2} max={36} step={1} />
            </ToolRow>
            <ErrorLine text={result.ok ? '' : result.error} />
            <ResultBlock value={result.ok ? result.output : ''} onCopy={copy} />
            <StatusLine text={status} />
        </ToolFrame>
    );
}
