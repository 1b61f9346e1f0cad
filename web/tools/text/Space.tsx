import { useState } from 'react';
import {
    ClearButton,
    CopyButton,
    codePointLength,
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
import { cleanSpaces, DEFAULT_SPACE_OPTIONS, SPACE_SAMPLE, type SpaceOptions } from './space';

const OPTIONS: readonly { key: keyof SpaceOptions; label: string }[] = [
    { key: 'removeInvisible', label: '删除不可见字符' },
    { key: 'removeTabs', label: '删除制表符' },
    { key: 'removeAllSpaces', label: '删除所有空格' },
    { key: 'collapseSpaces', label: '合并连续空格' },
    { key: 'removeBlankLines', label: '删除空行' },
    { key: 'trimEdges', label: '去首尾空格' },
];

export default function Space({ initialInput }: ToolProps) {
    const [text, setText] = useState(() => initialText(initialInput));
    const [options, setOptions] = useState(DEFAULT_SPACE_OPTIONS);
    const result = cleanSpaces(text, options);
    const { status, setStatus, copy } = useCopyStatus();
    return (
        <ToolFrame>
            <ToolTextArea label="粘贴要整理的文本" value={text} onChange={setText} />
            <ToolRow>
                {OPTIONS.map(({ key, label }) => (
                    <Toggle
                        key={key}
                        label={label}
                        checked={options[key]}
                        onChange={(on) => setOptions((current) => ({ ...current, [key]: on }))}
                    />
                ))}
            </ToolRow>
            <ToolNote>
                {codePointLength(text)} → {codePointLength(result)} 字符
            </ToolNote>
            <ToolTextArea label="整理结果" value={result} />
            <ToolRow>
                <CopyButton text={result} onCopy={copy} />
                <SecondaryButton onClick={() => setText(SPACE_SAMPLE)}>示例</SecondaryButton>
                <ClearButton
                    onClear={() => {
                        setText('');
                        setStatus('');
                    }}
                />
            </ToolRow>
            <StatusLine text={status} />
            <ToolNote>只处理排版字符，不改动中文标点；合并空格时保留行首一个缩进空格</ToolNote>
        </ToolFrame>
    );
}
