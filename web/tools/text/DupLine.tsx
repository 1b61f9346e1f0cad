import { useMemo, useState } from 'react';
import {
    ErrorLine,
    initialText,
    PrimaryButton,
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
import {
    DEFAULT_DUP_LINE_OPTIONS,
    DUP_LINE_SAMPLE,
    dupRowsAsText,
    findDuplicateLines,
    NO_DUPLICATES,
    summaryLine,
} from './dupLine';

export default function DupLine({ initialInput }: ToolProps) {
    const [text, setText] = useState(() => initialText(initialInput));
    const [options, setOptions] = useState(DEFAULT_DUP_LINE_OPTIONS);
    const report = useMemo(() => findDuplicateLines(text, options), [text, options]);
    const { status, copy } = useCopyStatus();
    const set = (patch: Partial<typeof options>) => setOptions((current) => ({ ...current, ...patch }));
    return (
        <ToolFrame>
            <ToolTextArea label="粘贴多行文本" value={text} onChange={setText} />
            <ToolRow>
                <Toggle label="忽略大小写" checked={options.ignoreCase} onChange={(ignoreCase) => set({ ignoreCase })} />
                <Toggle label="忽略首尾空格" checked={options.trim} onChange={(trim) => set({ trim })} />
                <Toggle
                    label="只显示重复项"
                    checked={options.onlyDuplicates}
                    onChange={(onlyDuplicates) => set({ onlyDuplicates })}
                />
                <SecondaryButton onClick={() => setText(DUP_LINE_SAMPLE)}>示例</SecondaryButton>
                <PrimaryButton disabled={!report.ok} onClick={() => report.ok && void copy(dupRowsAsText(report.rows))}>
                    复制结果
                </PrimaryButton>
            </ToolRow>
            <ErrorLine text={!report.ok && text !== '' ? report.error : ''} />
            {report.ok && (
                <>
                    <ToolNote>{summaryLine(report)}</ToolNote>
                    {report.rows.length === 0 ? (
                        <p className="m-0">{NO_DUPLICATES}</p>
                    ) : (
                        <ul aria-label="重复行" className="m-0 flex max-h-60 list-none flex-col gap-1 overflow-auto p-0">
                            {report.rows.map((row, i) => (
                                <li key={i} className="font-zemlo-mono break-all">
                                    {row.text} ×{row.count}
                                </li>
                            ))}
                        </ul>
                    )}
                </>
            )}
            <StatusLine text={status} />
        </ToolFrame>
    );
}
