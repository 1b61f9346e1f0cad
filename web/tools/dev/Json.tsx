import { useState } from 'react';
import {
    ChoiceChips,
    ClearButton,
    ErrorLine,
    formatJson,
    initialText,
    minifyJson,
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

const INDENTS = [
    { value: 2, label: '2 空格' },
    { value: 4, label: '4 空格' },
] as const;

export default function Json({ initialInput }: ToolProps) {
    const [text, setText] = useState(() => initialText(initialInput));
    const [indent, setIndent] = useState<2 | 4>(2);
    const { output, error, show, clear } = useToolOutput();
    const { status, setStatus, copy } = useCopyStatus();
    return (
        <ToolFrame>
            {/* A height of its own, not a share of what the result leaves, keeps the buttons below in place. */}
            <ToolTextArea label="粘贴 JSON" value={text} onChange={setText} grow={false} className="h-[40vh] min-h-24 shrink-0" />
            <ToolRow>
                <span className="text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">缩进</span>
                <ChoiceChips<2 | 4> label="缩进" options={INDENTS} value={indent} onChange={setIndent} />
            </ToolRow>
            <ToolRow>
                <PrimaryButton onClick={() => show(formatJson(text, indent))}>格式化</PrimaryButton>
                <SecondaryButton onClick={() => show(minifyJson(text))}>压缩</SecondaryButton>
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
