import { useMemo, useState } from 'react';
import {
    ErrorLine,
    initialText,
    SecondaryButton,
    StatusLine,
    TextField,
    ToolFrame,
    ToolRow,
    useCopyStatus,
    type ToolProps,
} from '../../kit';
import { AMOUNT_CN_DEFAULT, AMOUNT_CN_PLACEHOLDER, amountToChinese } from './amountCn';

export default function AmountCn({ initialInput }: ToolProps) {
    const [text, setText] = useState(() => initialText(initialInput, AMOUNT_CN_DEFAULT));
    const { status, setStatus, copy } = useCopyStatus();
    const result = useMemo(() => amountToChinese(text), [text]);
    const output = result.ok ? result.output : '';
    return (
        <ToolFrame scroll>
            <TextField
                label={AMOUNT_CN_PLACEHOLDER}
                hideLabel
                placeholder={AMOUNT_CN_PLACEHOLDER}
                inputMode="decimal"
                value={text}
                onChange={setText}
            />
            <ErrorLine text={result.ok ? '' : result.error} />
            <div aria-label="大写金额" data-tool-result="" className="zemlo-field text-base leading-6 break-all">
                {output || '—'}
            </div>
            <ToolRow>
                <SecondaryButton disabled={output === ''} onClick={() => void copy(output)}>
                    复制
                </SecondaryButton>
                <SecondaryButton
                    onClick={() => {
                        setText('');
                        setStatus('');
                    }}
                >
                    清空
                </SecondaryButton>
            </ToolRow>
            <StatusLine text={status} />
        </ToolFrame>
    );
}
