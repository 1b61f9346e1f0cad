import { useMemo, useState } from 'react';
import {
    ClearButton,
    ErrorLine,
    initialText,
    SecondaryButton,
    StatusLine,
    TextField,
    Toggle,
    ToolFrame,
    ToolRow,
    ToolTextArea,
    useCopyStatus,
    type ToolProps,
} from '../kit';
import { JSON_TS_SAMPLE, jsonToTs } from './jsonTs';

export default function JsonTs({ initialInput }: ToolProps) {
    const [text, setText] = useState(() => initialText(initialInput));
    const [rootName, setRootName] = useState('Root');
    const [optional, setOptional] = useState(false);
    const [mergeArrays, setMergeArrays] = useState(true);
    const { status, setStatus, copy } = useCopyStatus();
    const result = useMemo(
        () => (text.trim() === '' ? null : jsonToTs(text, { rootName, optional, mergeArrays })),
        [text, rootName, optional, mergeArrays],
    );
    const output = result?.ok ? result.output : '';
    return (
        <ToolFrame>
            <ToolRow>
                <div className="w-32">
                    <TextField label="根类型名" value={rootName} onChange={setRootName} mono />
                </div>
                <Toggle label="所有字段可选" checked={optional} onChange={setOptional} />
                <Toggle label="数组元素合并" checked={mergeArrays} onChange={setMergeArrays} />
            </ToolRow>
            <div className="grid min-h-0 flex-1 grid-cols-2 gap-3">
                <ToolTextArea label="粘贴 JSON" value={text} onChange={setText} />
                <ToolTextArea label="TypeScript 类型" value={output} />
            </div>
            <ErrorLine text={result && !result.ok ? result.error : ''} />
            <ToolRow>
                <SecondaryButton disabled={output === ''} onClick={() => void copy(output)}>
                    复制
                </SecondaryButton>
                <SecondaryButton onClick={() => setText(JSON_TS_SAMPLE)}>示例</SecondaryButton>
                <ClearButton
                    onClear={() => {
                        setText('');
                        setStatus('');
                    }}
                />
            </ToolRow>
            <StatusLine text={status} />
        </ToolFrame>
    );
}
