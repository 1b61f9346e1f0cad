import { useState } from 'react';
import {
    ChoiceChips,
    ClearButton,
    initialText,
    SecondaryButton,
    StatusLine,
    Toggle,
    ToolFrame,
    ToolNote,
    ToolRow,
    ToolTextArea,
    useCopyStatus,
    type ToolProps,
} from '../kit';
import { CRC_SAMPLE, describeCrc } from './crc32';

type Letters = 'upper' | 'lower';

const LETTERS = [
    { value: 'upper', label: '大写' },
    { value: 'lower', label: '小写' },
] as const;

export default function Crc32({ initialInput }: ToolProps) {
    const [text, setText] = useState(() => initialText(initialInput));
    const [letters, setLetters] = useState<Letters>('upper');
    const [perLine, setPerLine] = useState(false);
    const { status, setStatus, copy } = useCopyStatus();
    const view = describeCrc(text, letters === 'upper', perLine);
    return (
        <ToolFrame>
            <ToolTextArea label="输入文本（UTF-8）" value={text} onChange={setText} />
            <ToolRow>
                <span className="text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">十六进制</span>
                <ChoiceChips<Letters> label="十六进制" options={LETTERS} value={letters} onChange={setLetters} />
                <Toggle label="按行分段" checked={perLine} onChange={setPerLine} />
            </ToolRow>
            <pre
                aria-label="CRC32"
                data-tool-result=""
                className="zemlo-field m-0 max-h-60 overflow-auto font-zemlo-mono leading-5 whitespace-pre-wrap"
            >
                {view.lines.join('\n')}
            </pre>
            <ToolRow>
                <SecondaryButton onClick={() => void copy(view.copy)}>复制</SecondaryButton>
                <SecondaryButton onClick={() => setText(CRC_SAMPLE)}>示例</SecondaryButton>
                <ClearButton
                    onClear={() => {
                        setText('');
                        setStatus('');
                    }}
                />
            </ToolRow>
            <StatusLine text={status} />
            <ToolNote>标准 CRC-32/ISO-HDLC，与 zip/PNG 校验一致</ToolNote>
        </ToolFrame>
    );
}
