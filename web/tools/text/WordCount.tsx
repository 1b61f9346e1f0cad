import { useMemo, useState } from 'react';
import {
    ClearButton,
    initialText,
    PrimaryButton,
    StatusLine,
    ToolFrame,
    ToolRow,
    ToolStats,
    ToolTextArea,
    useCopyStatus,
    type ToolProps,
} from '../kit';
import { countsAsText, countText } from './wordCount';

export default function WordCount({ initialInput }: ToolProps) {
    const [text, setText] = useState(() => initialText(initialInput));
    const rows = useMemo(() => countText(text), [text]);
    const { status, setStatus, copy } = useCopyStatus();
    return (
        <ToolFrame>
            <ToolTextArea label="粘贴要统计的文本" value={text} onChange={setText} />
            <ToolStats label="统计" items={rows} />
            <ToolRow>
                <ClearButton
                    onClear={() => {
                        setText('');
                        setStatus('');
                    }}
                />
                <PrimaryButton onClick={() => void copy(countsAsText(rows))}>复制统计</PrimaryButton>
            </ToolRow>
            <StatusLine text={status} />
        </ToolFrame>
    );
}
