import { useState } from 'react';
import {
    ClearButton,
    ChoiceChips,
    initialText,
    PrimaryButton,
    ResultBlock,
    StatusLine,
    Toggle,
    ToolFrame,
    ToolRow,
    ToolTextArea,
    useCopyStatus,
    type ToolProps,
} from '../kit';
import { dedupeSort, DEFAULT_DEDUPE_OPTIONS, type SortOrder } from './dedupeSort';

const ORDERS = [
    { value: 'none', label: '不排序' },
    { value: 'asc', label: '升序' },
    { value: 'desc', label: '降序' },
] as const;

export default function DedupeSort({ initialInput }: ToolProps) {
    const [text, setText] = useState(() => initialText(initialInput));
    const [options, setOptions] = useState(DEFAULT_DEDUPE_OPTIONS);
    const [result, setResult] = useState('');
    const { status, setStatus, copy } = useCopyStatus();
    const set = (patch: Partial<typeof options>) => setOptions((current) => ({ ...current, ...patch }));
    return (
        <ToolFrame>
            <ToolTextArea label="每行一条，粘贴列表" value={text} onChange={setText} />
            <ToolRow>
                <Toggle label="去重" checked={options.dedupe} onChange={(dedupe) => set({ dedupe })} />
                <Toggle label="忽略大小写" checked={options.ignoreCase} onChange={(ignoreCase) => set({ ignoreCase })} />
                <Toggle label="去首尾空白" checked={options.trim} onChange={(trim) => set({ trim })} />
                <ChoiceChips<SortOrder>
                    label="排序"
                    options={ORDERS}
                    value={options.order}
                    onChange={(order) => set({ order })}
                />
            </ToolRow>
            <ToolRow>
                <PrimaryButton onClick={() => setResult(dedupeSort(text, options))}>处理</PrimaryButton>
                <ClearButton
                    onClear={() => {
                        setText('');
                        setResult('');
                        setStatus('');
                    }}
                />
            </ToolRow>
            <ResultBlock value={result} onCopy={copy} grow />
            <StatusLine text={status} />
        </ToolFrame>
    );
}
