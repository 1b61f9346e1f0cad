import { useEffect, useState } from 'react';
import { ErrorLine, TextField, ToolFrame, ToolRow, ToolTextArea, useOwned } from '../kit';
import { describeMatches, keepFlags } from './regexMatch';
import { RegexRunner, type RegexResult } from './regexRunner';

// Takes no initial input: the panel's clipboard text is not used here.
export default function Regex() {
    const [pattern, setPattern] = useState('\\d+');
    const [flags, setFlags] = useState('g');
    const [text, setText] = useState('订单 12 和 3');
    const [result, setResult] = useState<RegexResult | null>(null);
    const runner = useOwned(() => new RegexRunner());

    useEffect(() => {
        let current = true;
        void runner()?.run(pattern, flags, text).then((answer) => {
            // null: a newer evaluation took over
            if (current && answer) setResult(answer);
        });
        return () => {
            current = false;
        };
    }, [runner, pattern, flags, text]);

    return (
        <ToolFrame>
            <ToolRow className="flex-nowrap">
                <div className="min-w-0 flex-1">
                    <TextField label="正则" value={pattern} onChange={setPattern} mono />
                </div>
                <div className="w-24">
                    <TextField label="标志" value={flags} onChange={(next) => setFlags(keepFlags(next))} mono />
                </div>
            </ToolRow>
            <ToolTextArea label="待匹配文本" value={text} onChange={setText} />
            {result?.ok && (
                <p role="status" className="m-0 font-zemlo-mono break-all">
                    {describeMatches(result.matches)}
                </p>
            )}
            <ErrorLine text={result && !result.ok ? result.error : ''} />
        </ToolFrame>
    );
}
