import { useMemo, useState } from 'react';
import {
    CopyButton,
    ClearButton,
    initialText,
    SecondaryButton,
    SelectField,
    StatusLine,
    Toggle,
    ToolFrame,
    ToolNote,
    ToolRow,
    ToolTextArea,
    useCopyStatus,
    type ToolProps,
} from '../kit';
import { buildToc, DEFAULT_TOC_OPTIONS, TOC_SAMPLE } from './toc';

const LEVELS = [1, 2, 3, 4, 5, 6].map((level) => ({ value: level, label: String(level) }));

export default function MdToc({ initialInput }: ToolProps) {
    const [text, setText] = useState(() => initialText(initialInput));
    const [options, setOptions] = useState(DEFAULT_TOC_OPTIONS);
    const result = useMemo(() => buildToc(text, options), [text, options]);
    const output = result.ok ? result.output : '';
    const { status, setStatus, copy } = useCopyStatus();
    const set = (patch: Partial<typeof options>) => setOptions((current) => ({ ...current, ...patch }));
    return (
        <ToolFrame>
            <ToolRow>
                <div className="w-24">
                    <SelectField label="最大层级" value={options.maxLevel} options={LEVELS} onChange={(maxLevel) => set({ maxLevel })} />
                </div>
                <Toggle label="带链接" checked={options.links} disabled={options.plainList} onChange={(links) => set({ links })} />
                <Toggle label="纯文本列表" checked={options.plainList} onChange={(plainList) => set({ plainList })} />
            </ToolRow>
            <div className="grid min-h-0 flex-1 grid-cols-2 gap-3">
                <ToolTextArea label="粘贴 Markdown" value={text} onChange={setText} />
                <ToolTextArea label="目录输出" value={output} />
            </div>
            {!result.ok && text.trim() !== '' && <ToolNote>{result.error}</ToolNote>}
            <ToolRow>
                <CopyButton text={output} onCopy={copy} />
                <SecondaryButton onClick={() => setText(TOC_SAMPLE)}>示例</SecondaryButton>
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
