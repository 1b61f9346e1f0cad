import { useState } from 'react';
import {
    ChoiceChips,
    ClearButton,
    initialText,
    SecondaryButton,
    StatusLine,
    ToolFrame,
    ToolRow,
    ToolTextArea,
    useCopyStatus,
    type ToolProps,
} from '../kit';
import { decodeUnicodeEscapes, encodeUnicodeEscapes, UNICODE_SAMPLE } from './codecs';
import { LiveOutput } from './LiveOutput';

type Mode = 'encode' | 'decode';
type Scope = 'non-ascii' | 'all';

const MODES = [
    { value: 'encode', label: '编码' },
    { value: 'decode', label: '解码' },
] as const;

const SCOPES = [
    { value: 'non-ascii', label: '仅非 ASCII' },
    { value: 'all', label: '全部字符' },
] as const;

export default function Unicode({ initialInput }: ToolProps) {
    const [mode, setMode] = useState<Mode>('encode');
    const [scope, setScope] = useState<Scope>('non-ascii');
    const [text, setText] = useState(() => initialText(initialInput));
    const { status, setStatus, copy } = useCopyStatus();
    const output = mode === 'encode' ? encodeUnicodeEscapes(text, scope === 'all') : decodeUnicodeEscapes(text);
    return (
        <ToolFrame>
            <ToolRow>
                <ChoiceChips<Mode> label="方向" options={MODES} value={mode} onChange={setMode} />
                <SecondaryButton onClick={() => setText(UNICODE_SAMPLE)}>示例</SecondaryButton>
                {mode === 'encode' && (
                    <ChoiceChips<Scope> label="范围" options={SCOPES} value={scope} onChange={setScope} />
                )}
            </ToolRow>
            <ToolTextArea
                label="输入"
                placeholder={mode === 'encode' ? '输入文本' : '粘贴 \\uXXXX'}
                value={text}
                onChange={setText}
            />
            <LiveOutput value={output} />
            <ToolRow>
                <SecondaryButton disabled={output === ''} onClick={() => void copy(output)}>
                    复制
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
