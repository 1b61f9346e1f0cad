import { useMemo, useState } from 'react';
import {
    CopyButton,
    initialText,
    PrimaryButton,
    StatusLine,
    ToolFrame,
    ToolNote,
    ToolTextArea,
    useCopyStatus,
    type ToolProps,
} from '../kit';
import { caseForms, formsAsText, hasLatinLetter } from './caseConvert';

export default function CaseConvert({ initialInput }: ToolProps) {
    const [text, setText] = useState(() => initialText(initialInput, 'hello world'));
    const forms = useMemo(() => caseForms(text), [text]);
    const { status, copy } = useCopyStatus();
    return (
        <ToolFrame scroll>
            <ToolTextArea label="输入文本" value={text} onChange={setText} grow={false} rows={3} />
            {text.trim() !== '' && !hasLatinLetter(text) && <ToolNote>仅转换英文单词</ToolNote>}
            <ul aria-label="转换结果" className="m-0 flex list-none flex-col gap-1.5 p-0">
                {forms.map((form) => (
                    <li key={form.label} className="zemlo-surface-card flex items-center gap-2 px-3 py-1.5">
                        <span className="w-20 shrink-0 text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">
                            {form.label}
                        </span>
                        <span className="min-w-0 flex-1 font-zemlo-mono break-all">{form.value || '—'}</span>
                        <CopyButton text={form.value} onCopy={copy} small />
                    </li>
                ))}
            </ul>
            <div>
                <PrimaryButton onClick={() => void copy(formsAsText(forms))}>一键复制全部</PrimaryButton>
            </div>
            <StatusLine text={status} />
        </ToolFrame>
    );
}
