import { useMemo, useState } from 'react';
import {
    ChoiceChips,
    ClearButton,
    CopyButton,
    ErrorLine,
    initialText,
    SecondaryButton,
    StatusLine,
    Toggle,
    ToolFrame,
    ToolRow,
    ToolTextArea,
    useCopyStatus,
    type ToolProps,
} from '../kit';
import { CSV_SAMPLE, csvToMarkdown, type ColumnAlign } from './csvMarkdown';

const ALIGNS = [
    { value: 'left', label: '左' },
    { value: 'center', label: '中' },
    { value: 'right', label: '右' },
] as const;

export default function CsvMd({ initialInput }: ToolProps) {
    const [text, setText] = useState(() => initialText(initialInput));
    const [header, setHeader] = useState(true);
    const [align, setAlign] = useState<ColumnAlign>('left');
    const result = useMemo(() => csvToMarkdown(text, { header, align }), [text, header, align]);
    const output = result.ok ? result.output : '';
    const error = !result.ok && text !== '' ? result.error : '';
    const { status, setStatus, copy } = useCopyStatus();
    const picker = useMemo(() => {
        const input = document.createElement('input');
        input.type = 'file';
        input.accept = '.csv,text/csv';
        return input;
    }, []);

    const pickFile = () => {
        picker.onchange = () => {
            const file = picker.files?.[0];
            picker.value = '';
            if (file) void file.text().then(setText, () => setStatus('读取文件失败'));
        };
        picker.click();
    };

    return (
        <ToolFrame>
            <ToolRow>
                <Toggle label="首行为表头" checked={header} onChange={setHeader} />
                <span className="text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">对齐</span>
                <ChoiceChips<ColumnAlign> label="对齐" options={ALIGNS} value={align} onChange={setAlign} />
            </ToolRow>
            <div className="grid min-h-0 flex-1 grid-cols-2 gap-3">
                <ToolTextArea label="粘贴 CSV" value={text} onChange={setText} />
                <ToolTextArea label="Markdown 表格" value={output} />
            </div>
            <ErrorLine text={error} />
            <ToolRow>
                <SecondaryButton onClick={pickFile}>选择 .csv</SecondaryButton>
                <SecondaryButton onClick={() => setText(CSV_SAMPLE)}>示例</SecondaryButton>
                <ClearButton
                    onClear={() => {
                        setText('');
                        setStatus('');
                    }}
                />
                <CopyButton text={output} onCopy={copy} />
            </ToolRow>
            <StatusLine text={status} />
        </ToolFrame>
    );
}
