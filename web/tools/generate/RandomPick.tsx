import { useState } from 'react';
import {
    DecimalField,
    ErrorLine,
    PrimaryButton,
    ResultBlock,
    StatusLine,
    Toggle,
    ToolFrame,
    ToolRow,
    ToolTextArea,
    useCopyStatus,
} from '../kit';
import { pickRandom, splitItems } from './lists';

const SAMPLE = ['张三', '李四', '王五', '赵六', '钱七'].join('\n');

export default function RandomPick() {
    const [text, setText] = useState(SAMPLE);
    const [count, setCount] = useState('3');
    const [unique, setUnique] = useState(true);
    const [output, setOutput] = useState('');
    const [error, setError] = useState('');
    const { status, copy } = useCopyStatus();
    const pick = () => {
        const result = pickRandom(text, count, unique);
        setOutput(result.ok ? result.picks.join('\n') : '');
        setError(result.ok ? '' : result.error);
    };
    return (
        <ToolFrame>
            <ToolTextArea
                label={`候选名单（每行一个，或逗号分隔）· 共 ${splitItems(text).length} 人`}
                showLabel
                value={text}
                onChange={setText}
            />
            <ToolRow>
                <div className="w-32">
                    <DecimalField label="抽取个数" value={count} onChange={setCount} />
                </div>
                <Toggle label="不允许重复" checked={unique} onChange={setUnique} />
            </ToolRow>
            <ToolRow>
                <PrimaryButton onClick={pick}>抽取</PrimaryButton>
            </ToolRow>
            <ErrorLine text={error} />
            <ResultBlock value={output} onCopy={copy} />
            <StatusLine text={status} />
        </ToolFrame>
    );
}
