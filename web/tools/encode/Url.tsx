import { useState } from 'react';
import {
    ChoiceChips,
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
    urlDecode,
    urlEncode,
    useCopyStatus,
    useToolOutput,
    type ToolProps,
    type UrlEncodeMode,
} from '../kit';

const MODES = [
    { value: 'component', label: '组件编码' },
    { value: 'full', label: '完整 URL' },
] as const;

export default function Url({ initialInput }: ToolProps) {
    const [text, setText] = useState(() => initialText(initialInput));
    const [mode, setMode] = useState<UrlEncodeMode>('component');
    const { output, error, show } = useToolOutput();
    const { status, copy } = useCopyStatus();
    return (
        <ToolFrame>
            <ToolTextArea label="输入文本或 URL" value={text} onChange={setText} />
            <ToolRow>
                <span className="text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">模式</span>
                <ChoiceChips<UrlEncodeMode> label="模式" options={MODES} value={mode} onChange={setMode} />
            </ToolRow>
            <ToolRow>
                <PrimaryButton onClick={() => show(ok({ output: urlEncode(text, mode) }))}>编码</PrimaryButton>
                <SecondaryButton onClick={() => show(urlDecode(text))}>解码</SecondaryButton>
            </ToolRow>
            <ErrorLine text={error} />
            <ResultBlock value={output} onCopy={copy} />
            <StatusLine text={status} />
        </ToolFrame>
    );
}
