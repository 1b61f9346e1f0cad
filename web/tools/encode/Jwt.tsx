import { useState } from 'react';
import {
    copyText,
    decodeJwt,
    epochSecondsToLocal,
    ErrorLine,
    initialText,
    PrimaryButton,
    ResultBlock,
    StatusLine,
    ToolFrame,
    ToolRow,
    ToolTextArea,
    type ToolProps,
} from '../kit';

interface Decoded {
    header: string;
    payload: string;
    times: string[];
}

const EMPTY: Decoded = { header: '', payload: '', times: [] };

function claimTimes(payload: Record<string, unknown>): string[] {
    const lines: string[] = [];
    const issued = epochSecondsToLocal(payload.iat);
    const expires = epochSecondsToLocal(payload.exp);
    if (issued !== undefined) lines.push(`签发时间（iat）：${issued}`);
    if (expires !== undefined) lines.push(`过期时间（exp）：${expires}`);
    return lines;
}

export default function Jwt({ initialInput }: ToolProps) {
    const [text, setText] = useState(() => initialText(initialInput));
    const [decoded, setDecoded] = useState(EMPTY);
    const [error, setError] = useState('');
    const [status, setStatus] = useState('');

    const decode = () => {
        const result = decodeJwt(text);
        if (!result.ok) {
            setDecoded(EMPTY);
            setError(result.error);
            return;
        }
        setError('');
        setDecoded({
            header: JSON.stringify(result.header, null, 2),
            payload: JSON.stringify(result.payload, null, 2),
            times: claimTimes(result.payload),
        });
    };
    const copyPart = async (value: string, part: 'Header' | 'Payload') => {
        const answer = await copyText(value);
        setStatus(answer === '已复制' ? `已复制 ${part}` : answer);
    };

    return (
        <ToolFrame scroll>
            <ToolTextArea label="粘贴 JWT" value={text} onChange={setText} grow={false} rows={4} />
            <ToolRow>
                <PrimaryButton onClick={decode}>解码</PrimaryButton>
            </ToolRow>
            <ErrorLine text={error} />
            {decoded.times.map((line) => (
                <p key={line} className="m-0 text-zemlo-t4">
                    {line}
                </p>
            ))}
            <ResultBlock caption="Header" value={decoded.header} onCopy={(v) => copyPart(v, 'Header')} />
            <ResultBlock caption="Payload" value={decoded.payload} onCopy={(v) => copyPart(v, 'Payload')} />
            <StatusLine text={status} />
        </ToolFrame>
    );
}
