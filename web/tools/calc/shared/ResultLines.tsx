import type { ReactNode } from 'react';
import { ErrorLine, SecondaryButton, StatusLine, ToolRow, useCopyStatus, type ToolResult } from '../../kit';

interface Props {
    /** The tool's last result; a failed one shows its message in the error line. */
    result: ToolResult<{ lines: readonly string[] }> | null;
    /** The copy button's label ("复制结果", "复制结论" …); no button without it. */
    copyLabel?: string;
    copyText?: string;
    /** Lines above the result that do not stop it (plausibility hints, warnings). */
    notices?: readonly string[];
    children?: ReactNode;
}

/** The result lines of a calculator, its error line, its copy button and status line. */
export function ResultLines({ result, copyLabel, copyText = '', notices = [], children }: Props) {
    const { status, copy } = useCopyStatus();
    const lines = result?.ok ? result.lines : [];
    return (
        <>
            {notices.map((notice) => (
                <p key={notice} className="m-0 text-zemlo-t4 text-zemlo-error">
                    {notice}
                </p>
            ))}
            <ErrorLine text={result && !result.ok ? result.error : ''} />
            {lines.length > 0 && (
                <div
                    data-tool-result=""
                    className="zemlo-field m-0 flex flex-col gap-0.5 font-zemlo-mono leading-5 break-words whitespace-pre-wrap"
                >
                    {lines.map((line, i) => (
                        <span key={i}>{line}</span>
                    ))}
                </div>
            )}
            {children}
            {copyLabel && (
                <ToolRow>
                    <SecondaryButton disabled={!result?.ok || copyText === ''} onClick={() => void copy(copyText)}>
                        {copyLabel}
                    </SecondaryButton>
                </ToolRow>
            )}
            <StatusLine text={status} />
        </>
    );
}
