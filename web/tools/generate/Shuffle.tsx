import { useState } from 'react';
import {
    ErrorLine,
    PrimaryButton,
    ResultBlock,
    StatusLine,
    TextField,
    ToolFrame,
    ToolRow,
    ToolTextArea,
    useCopyStatus,
} from '../kit';
import { shuffleItems, splitItems } from './lists';

const SAMPLE = ['苹果', '香蕉', '橙子', '葡萄', '西瓜'].join('\n');

export default function Shuffle() {
    const [text, setText] = useState(SAMPLE);
    const [seed, setSeed] = useState('');
    const [items, setItems] = useState<string[]>([]);
    const [error, setError] = useState('');
    const { status, copy } = useCopyStatus();
    const output = items.join('\n');
    const shuffle = () => {
        const result = shuffleItems(text, seed);
        setItems(result.ok ? result.items : []);
        setError(result.ok ? '' : result.error);
    };
    return (
        <ToolFrame>
            <ToolTextArea
                label={`列表（每行一个，或逗号分隔）· 共 ${splitItems(text).length} 条`}
                showLabel
                value={text}
                onChange={setText}
            />
            <TextField
                label="可复现种子（数字，留空=真随机）"
                placeholder="例如 42"
                value={seed}
                onChange={setSeed}
                inputMode="decimal"
            />
            <ToolRow>
                <PrimaryButton onClick={shuffle}>洗牌</PrimaryButton>
            </ToolRow>
            <ErrorLine text={error} />
            <ResultBlock value={output} caption={`输出 ${items.length} 条`} onCopy={copy} />
            <StatusLine text={status} />
        </ToolFrame>
    );
}
