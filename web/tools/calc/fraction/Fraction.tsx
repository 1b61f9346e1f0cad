import { useMemo, useState } from 'react';
import { ChoiceChips, initialText, TextField, Toggle, ToolFrame, ToolRow, type ToolProps } from '../../kit';
import { ResultLines } from '../shared/ResultLines';
import { computeFraction, FRACTION_DEFAULTS, FRACTION_OPERATORS, type FractionInput } from './fraction';

export default function Fraction({ initialInput }: ToolProps) {
    const [input, setInput] = useState<FractionInput>(() => ({
        ...FRACTION_DEFAULTS,
        numerator1: initialText(initialInput, FRACTION_DEFAULTS.numerator1),
    }));
    const [mixed, setMixed] = useState(false);
    const result = useMemo(() => computeFraction(input), [input]);
    const field = (key: keyof Omit<FractionInput, 'operator'>, label: string, name: string) => (
        <TextField
            label={label}
            aria-label={name}
            inputMode="numeric"
            value={input[key]}
            onChange={(value) => setInput((current) => ({ ...current, [key]: value }))}
        />
    );
    return (
        <ToolFrame scroll>
            <ToolRow className="flex-nowrap">
                {field('numerator1', '分子', '第一个分数的分子')}
                {field('denominator1', '分母', '第一个分数的分母')}
            </ToolRow>
            <ChoiceChips
                label="运算"
                value={input.operator}
                options={FRACTION_OPERATORS.map((op) => ({ value: op, label: op }))}
                onChange={(operator) => setInput((current) => ({ ...current, operator }))}
            />
            <ToolRow className="flex-nowrap">
                {field('numerator2', '分子', '第二个分数的分子')}
                {field('denominator2', '分母', '第二个分数的分母')}
            </ToolRow>
            <ToolRow>
                <Toggle variant="chip" label={mixed ? '隐藏带分数' : '显示带分数'} checked={mixed} onChange={setMixed} />
            </ToolRow>
            <ResultLines
                result={result.ok ? { ok: true, lines: mixed ? result.linesWithMixed : result.lines } : result}
                copyLabel="复制结果"
                copyText={result.ok ? result.copyText : ''}
            />
        </ToolFrame>
    );
}
