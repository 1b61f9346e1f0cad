import { useMemo, useState } from 'react';
import { ToolFrame, type ToolProps } from '../../kit';
import { NumberFields } from '../../calc/shared/fields';
import { ResultLines } from '../../calc/shared/ResultLines';
import { computeLoan, LOAN_DEFAULTS, LOAN_TITLES, type LoanInput, type LoanSlug } from './loan';

/** One calculator under two titles: the registry passes `slug` for `loan` and `mortgage`. */
export default function Loan({ slug = 'loan' }: ToolProps & { slug?: LoanSlug }) {
    const [input, setInput] = useState<LoanInput>(LOAN_DEFAULTS);
    const result = useMemo(() => {
        const outcome = computeLoan(input);
        return outcome.ok ? { ...outcome, lines: [outcome.line] } : outcome;
    }, [input]);
    return (
        <ToolFrame scroll>
            <NumberFields
                fields={[
                    ['principal', `${LOAN_TITLES[slug]}本金`],
                    ['rate', '年利率 %'],
                    ['years', '年数'],
                ]}
                value={input}
                onChange={setInput}
            />
            <ResultLines result={result} />
        </ToolFrame>
    );
}
