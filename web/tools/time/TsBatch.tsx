import { useMemo, useState } from 'react';
import {
    ChoiceChips,
    ClearButton,
    initialText,
    SecondaryButton,
    StatusLine,
    ToolFrame,
    ToolNote,
    ToolRow,
    ToolTable,
    ToolTextArea,
    useCopyStatus,
    type ToolProps,
} from '../kit';
import { batchAsTsv, convertBatch, DATE_SAMPLE, TIMESTAMP_SAMPLE, type BatchMode } from './tsBatch';

const MODES = [
    { value: 'timestamp', label: '时间戳 → 日期' },
    { value: 'date', label: '日期 → 时间戳' },
] as const;

export default function TsBatch({ initialInput }: ToolProps) {
    const [mode, setMode] = useState<BatchMode>('timestamp');
    const [text, setText] = useState(() => initialText(initialInput, TIMESTAMP_SAMPLE));
    const { status, setStatus, copy } = useCopyStatus();
    const rows = useMemo(() => convertBatch(text, mode), [text, mode]);
    const columns =
        mode === 'timestamp'
            ? ['原始值', '类型', 'UTC', '本地(上海)', 'ISO']
            : ['原始值', '类型', '秒', '毫秒', 'UTC', '本地(上海)', 'ISO'];
    const cells = rows.map((row) => {
        if (!row.ok) {
            const kind = <span className="text-zemlo-error">{row.error}</span>;
            return mode === 'timestamp' ? [row.raw, kind, '', '', ''] : [row.raw, kind, '', '', '', '', ''];
        }
        const numbers = mode === 'date' ? [row.seconds, row.millis] : [];
        return [row.raw, row.type, ...numbers, row.utc, row.shanghai, row.iso];
    });
    return (
        <ToolFrame scroll>
            <ChoiceChips<BatchMode> label="方向" options={MODES} value={mode} onChange={setMode} />
            <ToolNote>本地时区按设备时区显示；表中「本地」列为 Asia/Shanghai</ToolNote>
            <ToolTextArea label="每行一个" value={text} onChange={setText} grow={false} rows={4} />
            {rows.length === 0 ? (
                <ToolNote>输入多行后自动转换</ToolNote>
            ) : (
                <ToolTable label="转换结果" columns={columns} rows={cells} />
            )}
            <ToolRow>
                <SecondaryButton disabled={rows.length === 0} onClick={() => void copy(batchAsTsv(rows, mode))}>
                    复制 TSV
                </SecondaryButton>
                <SecondaryButton onClick={() => setText(mode === 'timestamp' ? TIMESTAMP_SAMPLE : DATE_SAMPLE)}>
                    示例
                </SecondaryButton>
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
