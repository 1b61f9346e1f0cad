import { useState } from 'react';
import {
    ErrorLine,
    initialText,
    ok,
    parseDateInput,
    parseTimestamp,
    PrimaryButton,
    ResultBlock,
    SecondaryButton,
    StatusLine,
    ToolFrame,
    ToolRow,
    ToolTextArea,
    useCopyStatus,
    useToolOutput,
    type MomentFields,
    type ToolProps,
    type ToolResult,
} from '../kit';
import { useNow } from './useNow';

const momentLines = (m: MomentFields) =>
    [`秒级：${m.seconds}`, `毫秒：${m.millis}`, `UTC：${m.utc}`, `本地：${m.local}`].join('\n');

const asLines = (result: ToolResult<MomentFields>) => (result.ok ? ok({ output: momentLines(result) }) : result);

export default function Timestamp({ initialInput }: ToolProps) {
    const now = useNow();
    const [text, setText] = useState(() => initialText(initialInput));
    const { output, error, show } = useToolOutput();
    const { status, copy } = useCopyStatus();
    return (
        <ToolFrame>
            <p className="m-0 font-zemlo-mono">
                当前时间戳（秒）：<span data-testid="now-seconds">{Math.floor(now / 1000)}</span>
            </p>
            <ToolTextArea
                label="时间戳或日期，例如 1726890000 / 2026-09-21T10:00:00Z"
                value={text}
                onChange={setText}
                grow={false}
                rows={3}
            />
            <ToolRow>
                <PrimaryButton onClick={() => show(asLines(parseTimestamp(text)))}>时间戳转日期</PrimaryButton>
                <SecondaryButton onClick={() => show(asLines(parseDateInput(text)))}>日期转时间戳</SecondaryButton>
            </ToolRow>
            <ErrorLine text={error} />
            <ResultBlock value={output} onCopy={copy} />
            <StatusLine text={status} />
        </ToolFrame>
    );
}
