import { useState } from 'react';
import {
    base64Decode,
    base64Encode,
    ErrorLine,
    initialText,
    ok,
    PrimaryButton,
    ResultBlock,
    SecondaryButton,
    StatusLine,
    ToolFrame,
    ToolRow,
    ToolTextArea,
    useCopyStatus,
    useToolOutput,
    type ToolProps,
} from '../kit';

export default function Base64({ initialInput }: ToolProps) {
    const [text, setText] = useState(() => initialText(initialInput));
    const { output, error, show } = useToolOutput();
    const { status, copy } = useCopyStatus();
    return (
        <ToolFrame>
            <ToolTextArea label="输入文本或 Base64" value={text} onChange={setText} />
            <ToolRow>
                <PrimaryButton onClick={() => show(ok({ output: base64Encode(text) }))}>编码</PrimaryButton>
                <SecondaryButton onClick={() => show(base64Decode(text))}>解码</SecondaryButton>
            </ToolRow>
            <ErrorLine text={error} />
            <ResultBlock value={output} onCopy={copy} />
            <StatusLine text={status} />
        </ToolFrame>
    );
}
