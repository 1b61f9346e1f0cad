import { useMemo, useState } from 'react';
import {
    ErrorLine,
    initialText,
    PrimaryButton,
    StatusLine,
    ToolFrame,
    ToolRow,
    ToolTable,
    ToolTextArea,
    useCopyStatus,
    type ToolProps,
} from '../kit';
import { densityAsText, keywordDensity } from './keywordDensity';

export default function KeywordDensity({ initialInput }: ToolProps) {
    const [text, setText] = useState(() => initialText(initialInput));
    const [keywords, setKeywords] = useState('');
    const result = useMemo(() => keywordDensity(text, keywords), [text, keywords]);
    const { status, copy } = useCopyStatus();
    return (
        <ToolFrame scroll>
            <ToolTextArea
                label="正文"
                placeholder="粘贴要分析的文本"
                value={text}
                onChange={setText}
                grow={false}
                rows={8}
            />
            <ToolTextArea
                label="指定关键词（可选，逗号/换行；空则自动 Top 20）"
                value={keywords}
                onChange={setKeywords}
                grow={false}
                rows={2}
            />
            <ErrorLine text={!result.ok && text !== '' ? result.error : ''} />
            {result.ok && (
                <>
                    <ToolRow>
                        <span>总词数：{result.total}</span>
                        <PrimaryButton onClick={() => void copy(densityAsText(result.rows))}>复制结果</PrimaryButton>
                    </ToolRow>
                    <ToolTable
                        label="关键词密度"
                        columns={['词', '次数', '密度%', '首现']}
                        rows={result.rows.map((row) => [row.word, row.count, row.density, row.first ?? '-'])}
                    />
                </>
            )}
            <StatusLine text={status} />
        </ToolFrame>
    );
}
