import { useMemo, useState } from 'react';
import { NumberField, ToolFrame, type ToolProps } from '../../kit';
import { ResultLines } from '../../calc/shared/ResultLines';
import { computeLoan, LOAN_DEFAULTS, LOAN_TITLES, type LoanInput, type LoanSlug } from './loan';

/** One calculator under two titles: the registry passes `slug` for `loan` and `mortgage`. */
export default function Loan({ slug = 'loan' }: ToolProps & { slug?: LoanSlug }) {
    const [input, setInput] = useState<LoanInput>(LOAN_DEFAULTS);
    const result = useMemo(() => {
        const outcome = computeLoan(input);
        return outcome.ok ? { ...outcome, lines: [outcome.line] } : outcome;
    }, [input]);
    const field = (key: keyof LoanInput, label: string) => (
        <NumberField
            label={label}
            value={input[key]}
            onChange={(value) => setInput((current) => ({ ...current, [key]: value }))}
        />
    );
    return (
        <ToolFrame scroll>
            {field('principal', `${LOAN_TITLES[slug]}本金`)}
            {field('rate', '年利率 %')}
            {field('years', '年数')}
            <ResultLines result={result} />
        </ToolFrame>
    );
}
