import { useState } from 'react';
import {
    ClearButton,
    PrimaryButton,
    StatusLine,
    ToolFrame,
    ToolRow,
    ToolTextArea,
    useCopyStatus,
} from '../kit';
import { stripBlankLines } from './stripBlank';

// Takes no initial input: the panel's clipboard text is not used here.
export default function StripBlank() {
    const [text, setText] = useState('');
    const result = stripBlankLines(text);
    const { status, setStatus, copy } = useCopyStatus();
    return (
        <ToolFrame>
            <ToolTextArea label="粘贴文本" value={text} onChange={setText} />
            <ToolRow>
                <ClearButton
                    onClear={() => {
                        setText('');
                        setStatus('');
                    }}
                />
                <PrimaryButton
                    onClick={() => {
                        setText(result);
                        void copy(result);
                    }}
                >
                    去掉空行并复制
                </PrimaryButton>
            </ToolRow>
            <ToolTextArea label="结果" value={result} />
            <StatusLine text={status} />
        </ToolFrame>
    );
}
