import { useState } from 'react';
import {
    ErrorLine,
    initialText,
    PrimaryButton,
    SecondaryButton,
    Toggle,
    ToolFrame,
    ToolNote,
    ToolRow,
    ToolStats,
    ToolTextArea,
    type ToolProps,
} from '../kit';
import { compareSimilarity, type SimilarityMetrics } from './similarity';

export default function Similarity({ initialInput }: ToolProps) {
    const [first, setFirst] = useState(() => initialText(initialInput));
    const [second, setSecond] = useState('');
    const [ignoreCase, setIgnoreCase] = useState(false);
    const [ignoreWhitespace, setIgnoreWhitespace] = useState(false);
    const [metrics, setMetrics] = useState<SimilarityMetrics | null>(null);
    const [error, setError] = useState('');

    const compute = () => {
        const result = compareSimilarity(first, second, { ignoreCase, ignoreWhitespace });
        setMetrics(result.ok ? result : null);
        setError(result.ok ? '' : result.error);
    };

    return (
        <ToolFrame>
            <div className="grid min-h-0 flex-1 grid-cols-2 gap-2">
                <ToolTextArea label="文本 A" value={first} onChange={setFirst} showLabel />
                <ToolTextArea label="文本 B" value={second} onChange={setSecond} showLabel />
            </div>
            <ToolRow>
                <Toggle label="忽略大小写" checked={ignoreCase} onChange={setIgnoreCase} />
                <Toggle label="忽略空白" checked={ignoreWhitespace} onChange={setIgnoreWhitespace} />
                <PrimaryButton onClick={compute}>计算</PrimaryButton>
                <SecondaryButton
                    onClick={() => {
                        setFirst('kitten');
                        setSecond('sitting');
                    }}
                >
                    示例
                </SecondaryButton>
            </ToolRow>
            <ErrorLine text={error} />
            {metrics && (
                <ToolStats
                    label="相似度结果"
                    items={[
                        { label: 'Levenshtein 距离：', value: metrics.distance },
                        { label: '相似度：', value: `${metrics.similarity}%` },
                        { label: '字符 bigram Jaccard：', value: (metrics.jaccard * 100).toFixed(2) },
                        { label: '完全相同：', value: metrics.identical ? '是' : '否' },
                    ]}
                />
            )}
            <ToolNote>相似度 100% 表示完全一致；忽略大小写/空白可选</ToolNote>
        </ToolFrame>
    );
}
