import { startTransition, useRef, useState } from 'react';
import {
    ClearButton,
    ErrorLine,
    initialText,
    PrimaryButton,
    ToolFrame,
    ToolRow,
    ToolTextArea,
    type ToolProps,
    useOwned,
} from '../kit';
import { DiffRunner, type DiffResult } from './diffRunner';
import { DIFF_BLOCK_LINES, type DiffKind, type DiffLine } from './textDiff';

const INK: Record<DiffKind, string> = {
    added: 'text-zemlo-success',
    removed: 'text-zemlo-error',
    same: '',
};

// leading-5
const LINE_HEIGHT_PX = 20;

// Every block but the last holds DIFF_BLOCK_LINES lines.
function blockLines(blocks: DiffLine[][], index: number): number {
    if (index < blocks.length - 1) return DIFF_BLOCK_LINES;
    return blocks[index]!.reduce((lines, run) => lines + run.text.split('\n').length - (run.text.endsWith('\n') ? 1 : 0), 0);
}

export default function TextDiff({ initialInput }: ToolProps) {
    const [original, setOriginal] = useState(() => initialText(initialInput));
    const [changed, setChanged] = useState('');
    const [result, setResult] = useState<DiffResult | null>(null);
    const [busy, setBusy] = useState(false);
    const runner = useOwned(() => new DiffRunner());
    // Only the latest comparison may show its answer.
    const latest = useRef(0);

    const compare = async () => {
        const own = runner();
        if (!own) return;
        const request = ++latest.current;
        setBusy(true);
        const answer = await own.compare(original, changed);
        if (request !== latest.current || !answer) return;
        setBusy(false);
        // a long diff draws without holding up typing and clicks
        startTransition(() => setResult(answer));
    };

    return (
        <ToolFrame>
            <div className="grid min-h-0 flex-1 grid-cols-2 gap-2">
                <ToolTextArea label="原文" value={original} onChange={setOriginal} showLabel />
                <ToolTextArea label="对照" value={changed} onChange={setChanged} showLabel />
            </div>
            <ToolRow>
                <PrimaryButton disabled={busy} onClick={() => void compare()}>
                    {busy ? '对比中…' : '对比'}
                </PrimaryButton>
                <ClearButton
                    onClear={() => {
                        latest.current += 1;
                        setBusy(false);
                        setOriginal('');
                        setChanged('');
                        setResult(null);
                    }}
                />
            </ToolRow>
            <ErrorLine text={result && !result.ok ? result.error : ''} />
            {result?.ok && (
                <pre
                    aria-label="差异"
                    className="zemlo-field m-0 max-h-72 min-h-10 overflow-auto font-zemlo-mono leading-5 break-words whitespace-pre-wrap"
                >
                    {result.blocks.map((block, i) => (
                        // blocks out of sight are not laid out until scrolled to, so a long diff draws at once
                        <span
                            key={i}
                            className="block [content-visibility:auto]"
                            style={{ containIntrinsicSize: `auto ${blockLines(result.blocks, i) * LINE_HEIGHT_PX}px` }}
                        >
                            {block.map((run, j) => (
                                <span key={j} data-diff={run.kind} className={INK[run.kind]}>
                                    {run.text}
                                </span>
                            ))}
                        </span>
                    ))}
                </pre>
            )}
        </ToolFrame>
    );
}
