import { useState } from 'react';
import {
    ChoiceChips,
    ClearButton,
    ErrorLine,
    initialText,
    PrimaryButton,
    SecondaryButton,
    StatusLine,
    TextField,
    Toggle,
    ToolFrame,
    ToolNote,
    ToolRow,
    ToolTable,
    ToolTextArea,
    useCopyStatus,
    type ToolProps,
} from '../kit';
import { buildQuery, pairsAsText, parseQuery, START_ROWS, URL_PARAMS_SAMPLE, type QueryRow } from './urlParams';

type Mode = 'parse' | 'build';

const MODES = [
    { value: 'parse', label: '解析' },
    { value: 'build', label: '构建' },
] as const;

export default function UrlParams({ initialInput }: ToolProps) {
    const [mode, setMode] = useState<Mode>('parse');
    const [text, setText] = useState(() => initialText(initialInput));
    const [rows, setRows] = useState<QueryRow[]>(() => START_ROWS.map((row) => ({ ...row })));
    const [encode, setEncode] = useState(true);
    const { status, setStatus, copy } = useCopyStatus();

    const setRow = (index: number, change: Partial<QueryRow>) =>
        setRows((current) => current.map((row, i) => (i === index ? { ...row, ...change } : row)));

    if (mode === 'build') {
        const built = buildQuery(rows, encode);
        return (
            <ToolFrame scroll>
                <ChoiceChips<Mode> label="模式" options={MODES} value={mode} onChange={setMode} />
                {rows.map((row, i) => (
                    <ToolRow key={i} className="flex-nowrap">
                        <TextField label="键" value={row.key} onChange={(key) => setRow(i, { key })} mono />
                        <TextField label="值" value={row.value} onChange={(value) => setRow(i, { value })} mono />
                    </ToolRow>
                ))}
                <ToolRow>
                    <SecondaryButton onClick={() => setRows((current) => [...current, { key: '', value: '' }])}>
                        加一行
                    </SecondaryButton>
                    <Toggle label="URL 编码" checked={encode} onChange={setEncode} />
                </ToolRow>
                <ErrorLine text={built.ok ? '' : built.error} />
                {built.ok && (
                    <pre data-tool-result="" className="zemlo-field m-0 font-zemlo-mono break-all whitespace-pre-wrap">
                        {built.output}
                    </pre>
                )}
                <ToolRow>
                    <PrimaryButton disabled={!built.ok} onClick={() => built.ok && void copy(built.output)}>
                        复制生成结果
                    </PrimaryButton>
                </ToolRow>
                <StatusLine text={status} />
                <ToolNote>空格编码为 +（application/x-www-form-urlencoded）</ToolNote>
            </ToolFrame>
        );
    }

    const parsed = parseQuery(text);
    return (
        <ToolFrame scroll>
            <ChoiceChips<Mode> label="模式" options={MODES} value={mode} onChange={setMode} />
            <ToolTextArea label="粘贴 URL 或 a=1&b=2" value={text} onChange={setText} grow={false} rows={3} />
            <ErrorLine text={!parsed.ok && text !== '' ? parsed.error : ''} />
            {parsed.ok && (
                <ToolTable
                    label="查询参数"
                    columns={['键', '值', '解码后']}
                    rows={parsed.pairs.map((pair) => [pair.key, pair.raw, pair.decoded])}
                />
            )}
            <ToolRow>
                <PrimaryButton disabled={!parsed.ok} onClick={() => parsed.ok && void copy(pairsAsText(parsed.pairs))}>
                    复制解析结果
                </PrimaryButton>
                <SecondaryButton onClick={() => setText(URL_PARAMS_SAMPLE)}>示例</SecondaryButton>
                <ClearButton
                    onClear={() => {
                        setText('');
                        setStatus('');
                    }}
                />
            </ToolRow>
            <StatusLine text={status} />
            <ToolNote>
                支持完整 URL 或 query；<code>+</code> 按空格解码
            </ToolNote>
        </ToolFrame>
    );
}
