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
    useCopyStatus,
} from '../kit';
import { generateRandomNumbers, RANDOM_NUMBER_DEFAULTS, type RandomNumberInput } from './randomNumber';

const FIELDS: { key: Exclude<keyof RandomNumberInput, 'unique'>; label: string }[] = [
    { key: 'min', label: '最小值' },
    { key: 'max', label: '最大值' },
    { key: 'count', label: '个数 (1–100)' },
    { key: 'decimals', label: '小数位 (0–6)' },
];

export default function RandomNumber() {
    const [input, setInput] = useState(RANDOM_NUMBER_DEFAULTS);
    const [output, setOutput] = useState('');
    const [error, setError] = useState('');
    const { status, copy } = useCopyStatus();
    const generate = () => {
        const result = generateRandomNumbers(input);
        setOutput(result.ok ? result.values.join('\n') : '');
        setError(result.ok ? '' : result.error);
    };
    return (
        <ToolFrame>
            <div className="grid grid-cols-2 gap-2">
                {FIELDS.map((field) => (
                    <DecimalField
                        key={field.key}
                        label={field.label}
                        value={input[field.key]}
                        onChange={(value) => setInput((current) => ({ ...current, [field.key]: value }))}
                    />
                ))}
            </div>
            <ToolRow>
                <Toggle
                    label="不允许重复"
                    checked={input.unique}
                    onChange={(unique) => setInput((current) => ({ ...current, unique }))}
                />
            </ToolRow>
            <ToolRow>
                <PrimaryButton onClick={generate}>生成</PrimaryButton>
            </ToolRow>
            <ErrorLine text={error} />
            <ResultBlock value={output} onCopy={copy} grow />
            <StatusLine text={status} />
        </ToolFrame>
    );
}
