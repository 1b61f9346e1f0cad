import { useState } from 'react';
import {
    ClearButton,
    ErrorLine,
    initialText,
    PrimaryButton,
    ResultBlock,
    StatusLine,
    ToolFrame,
    ToolRow,
    ToolTextArea,
    useCopyStatus,
    useToolOutput,
    type ToolProps,
} from '../kit';
import { csvToJson, jsonToCsv } from './csvJson';

export default function CsvJson({ initialInput }: ToolProps) {
    const [text, setText] = useState(() => initialText(initialInput));
    const { output, error, show, clear } = useToolOutput();
    const { status, setStatus, copy } = useCopyStatus();
    return (
        <ToolFrame>
            <ToolTextArea label="粘贴 CSV 或 JSON 数组" value={text} onChange={setText} />
            <ToolRow>
                <PrimaryButton onClick={() => show(csvToJson(text))}>CSV → JSON</PrimaryButton>
                <PrimaryButton onClick={() => show(jsonToCsv(text))}>JSON → CSV</PrimaryButton>
                <ClearButton
                    onClear={() => {
                        setText('');
                        clear();
                        setStatus('');
                    }}
                />
            </ToolRow>
            <ErrorLine text={error} />
            <ResultBlock value={output} onCopy={copy} grow />
            <StatusLine text={status} />
        </ToolFrame>
    );
}
