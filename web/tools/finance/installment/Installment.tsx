import { useMemo, useState } from 'react';
import { initialText, ToolFrame, ToolNote, type ToolProps } from '../../kit';
import { DecimalFields } from '../../calc/shared/fields';
import { ResultLines } from '../../calc/shared/ResultLines';
import {
    computeInstallment,
    INSTALLMENT_DEFAULTS,
    INSTALLMENT_FOOTNOTE,
    INSTALLMENT_NOTE,
    type InstallmentInput,
} from './installment';

const FIELDS: ReadonlyArray<[keyof InstallmentInput, string]> = [
    ['principal', '分期本金（元）'],
    ['periods', '期数（月）'],
    ['rate', '每期费率（%）'],
    ['upfront', '一次性手续费（元）'],
];

export default function Installment({ initialInput }: ToolProps) {
    const [input, setInput] = useState<InstallmentInput>(() => ({
        ...INSTALLMENT_DEFAULTS,
        principal: initialText(initialInput, INSTALLMENT_DEFAULTS.principal),
    }));
    const result = useMemo(() => computeInstallment(input), [input]);
    return (
        <ToolFrame scroll>
            <DecimalFields grid fields={FIELDS} value={input} onChange={setInput} />
            <ToolNote>{INSTALLMENT_NOTE}</ToolNote>
            <ResultLines result={result} copyLabel="复制结论" copyText={result.ok ? result.copyText : ''} />
            <ToolNote>{INSTALLMENT_FOOTNOTE}</ToolNote>
        </ToolFrame>
    );
}
