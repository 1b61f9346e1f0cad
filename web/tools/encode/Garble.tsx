import { useMemo, useState } from 'react';
import {
    ClearButton,
    CopyButton,
    ErrorLine,
    initialText,
    PrimaryButton,
    StatusLine,
    ToolFrame,
    ToolNote,
    ToolRow,
    ToolTextArea,
    useCopyStatus,
    type ToolProps,
} from '../kit';
import { candidateTitle, repairGarble } from './garble';

export default function Garble({ initialInput }: ToolProps) {
    const [text, setText] = useState(() => initialText(initialInput));
    const [error, setError] = useState('');
    const { status, setStatus, copy } = useCopyStatus();
    const repair = useMemo(() => (text.trim() === '' ? null : repairGarble(text)), [text]);

    return (
        <ToolFrame scroll>
            <ToolTextArea
                label="疑似乱码文本"
                placeholder="例如 ä¸æ–‡ 或 ÖÐÎÄ"
                value={text}
                onChange={(next) => {
                    setText(next);
                    setError('');
                }}
                grow={false}
                rows={4}
            />
            <ToolRow>
                <PrimaryButton onClick={() => setError(text.trim() === '' ? '请粘贴疑似乱码文本' : '')}>
                    尝试修复
                </PrimaryButton>
                <ClearButton
                    onClear={() => {
                        setText('');
                        setError('');
                        setStatus('');
                    }}
                />
            </ToolRow>
            <ErrorLine text={error} />
            {repair && !repair.reliable && <p className="m-0 font-medium text-zemlo-error">无法可靠还原</p>}
            {repair && (
                <ol aria-label="候选" className="m-0 flex list-none flex-col gap-2 p-0">
                    {repair.candidates.map((candidate) => (
                        <li key={candidate.encoding} className="zemlo-surface-card flex flex-col gap-1 px-3 py-2">
                            <div className="flex items-center justify-between gap-2">
                                <span className="text-zemlo-t4 font-medium text-(--color-zemlo-memo-ink-muted)">
                                    {candidateTitle(candidate)}
                                </span>
                                <CopyButton text={candidate.text} onCopy={copy} />
                            </div>
                            <p className="m-0 font-zemlo-mono break-all whitespace-pre-wrap">{candidate.text}</p>
                        </li>
                    ))}
                </ol>
            )}
            <StatusLine text={status} />
            <ToolNote>只能修复「编码错配」类乱码，不能修复已丢失的信息</ToolNote>
        </ToolFrame>
    );
}
