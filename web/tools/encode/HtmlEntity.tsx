import { useState } from 'react';
import {
    ChoiceChips,
    ClearButton,
    initialText,
    SecondaryButton,
    StatusLine,
    Toggle,
    ToolFrame,
    ToolRow,
    ToolTextArea,
    useCopyStatus,
    type ToolProps,
} from '../kit';
import { decodeHtmlEntities, encodeHtmlEntities, HTML_ENTITY_SAMPLE } from './codecs';
import { LiveOutput } from './LiveOutput';

type Mode = 'encode' | 'decode';

const MODES = [
    { value: 'encode', label: '编码' },
    { value: 'decode', label: '解码' },
] as const;

export default function HtmlEntity({ initialInput }: ToolProps) {
    const [mode, setMode] = useState<Mode>('encode');
    const [numeric, setNumeric] = useState(false);
    const [text, setText] = useState(() => initialText(initialInput));
    const { status, setStatus, copy } = useCopyStatus();
    const output = mode === 'encode' ? encodeHtmlEntities(text, numeric) : decodeHtmlEntities(text);
    return (
        <ToolFrame>
            <ToolRow>
                <ChoiceChips<Mode> label="方向" options={MODES} value={mode} onChange={setMode} />
                <SecondaryButton
                    onClick={() => {
                        setMode('encode');
                        setText(HTML_ENTITY_SAMPLE);
                    }}
                >
                    示例
                </SecondaryButton>
                {mode === 'encode' && <Toggle label="非 ASCII 转数字实体" checked={numeric} onChange={setNumeric} />}
            </ToolRow>
            <ToolTextArea
                label="输入"
                placeholder={mode === 'encode' ? '粘贴文本' : '粘贴 HTML 实体'}
                value={text}
                onChange={setText}
            />
            <LiveOutput value={output} />
            <ToolRow>
                <SecondaryButton disabled={output === ''} onClick={() => void copy(output)}>
                    复制
                </SecondaryButton>
                <SecondaryButton
                    onClick={() => {
                        setMode(mode === 'encode' ? 'decode' : 'encode');
                        setText(output);
                    }}
                >
                    双向切换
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
