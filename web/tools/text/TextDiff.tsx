import { useState } from 'react';
import {
    ClearButton,
    initialText,
    PrimaryButton,
    ToolFrame,
    ToolRow,
    ToolTextArea,
    type ToolProps,
} from '../kit';
import { compareTexts, type DiffKind, type DiffLine } from './textDiff';

const INK: Record<DiffKind, string> = {
    added: 'text-zemlo-success',
    removed: 'text-zemlo-error',
    same: '',
};

export default function TextDiff({ initialInput }: ToolProps) {
    const [original, setOriginal] = useState(() => initialText(initialInput));
    const [changed, setChanged] = useState('');
    const [lines, setLines] = useState<DiffLine[] | null>(null);
    return (
        <ToolFrame>
            <div className="grid min-h-0 flex-1 grid-cols-2 gap-2">
                <ToolTextArea label="原文" value={original} onChange={setOriginal} showLabel />
                <ToolTextArea label="对照" value={changed} onChange={setChanged} showLabel />
            </div>
            <ToolRow>
                <PrimaryButton onClick={() => setLines(compareTexts(original, changed))}>对比</PrimaryButton>
                <ClearButton
                    onClear={() => {
                        setOriginal('');
                        setChanged('');
                        setLines(null);
                    }}
                />
            </ToolRow>
            {lines && (
                <pre
                    aria-label="差异"
                    className="zemlo-field m-0 max-h-72 min-h-10 overflow-auto font-zemlo-mono leading-5 break-words whitespace-pre-wrap"
                >
                    {lines.map((line, i) => (
                        <span key={i} data-diff={line.kind} className={INK[line.kind]}>
                            {line.text}
                        </span>
                    ))}
                </pre>
            )}
        </ToolFrame>
    );
}
