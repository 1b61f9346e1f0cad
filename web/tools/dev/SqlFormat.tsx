import { useMemo, useState } from 'react';
import {
    ChoiceChips,
    ClearButton,
    ErrorLine,
    initialText,
    SecondaryButton,
    StatusLine,
    ToolFrame,
    ToolNote,
    ToolRow,
    ToolTextArea,
    useCopyStatus,
    type ToolProps,
} from '../kit';
import { formatSql, SQL_SAMPLE } from './sqlFormat';

const INDENTS = [
    { value: 2, label: '2 空格' },
    { value: 4, label: '4 空格' },
] as const;

const CASES = [
    { value: 'upper', label: '大写' },
    { value: 'lower', label: '小写' },
] as const;

export default function SqlFormat({ initialInput }: ToolProps) {
    const [text, setText] = useState(() => initialText(initialInput));
    const [indent, setIndent] = useState<2 | 4>(2);
    const [letters, setLetters] = useState<'upper' | 'lower'>('upper');
    const { status, setStatus, copy } = useCopyStatus();
    const result = useMemo(() => formatSql(text, { indent, upper: letters === 'upper' }), [text, indent, letters]);
    const output = result.ok ? result.output : '';
    return (
        <ToolFrame>
            <ToolRow>
                <span className="text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">缩进</span>
                <ChoiceChips<2 | 4> label="缩进" options={INDENTS} value={indent} onChange={setIndent} />
                <span className="text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">关键字</span>
                <ChoiceChips<'upper' | 'lower'> label="关键字" options={CASES} value={letters} onChange={setLetters} />
            </ToolRow>
            <ToolNote>简化格式化器，不解析完整 SQL 方言</ToolNote>
            <div className="grid min-h-0 flex-1 grid-cols-2 gap-3">
                <ToolTextArea label="粘贴 SQL" value={text} onChange={setText} />
                <ToolTextArea label="格式化结果" value={output} />
            </div>
            <ErrorLine text={result.ok ? '' : result.error} />
            <ToolRow>
                <SecondaryButton onClick={() => setText(SQL_SAMPLE)}>示例</SecondaryButton>
                <ClearButton
                    onClear={() => {
                        setText('');
                        setStatus('');
                    }}
                />
                <SecondaryButton disabled={!result.ok} onClick={() => void copy(output)}>
                    复制
                </SecondaryButton>
            </ToolRow>
            <StatusLine text={status} />
        </ToolFrame>
    );
}
