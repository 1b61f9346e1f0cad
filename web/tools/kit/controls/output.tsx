import type { ReactNode } from 'react';
import { copyText } from '../copyText';
import { SecondaryButton } from './buttons';

interface CopyButtonProps {
    text: string;
    /** Copies and reports; without it the text is copied silently. */
    onCopy?(text: string): unknown;
    label?: string;
    disabled?: boolean;
    /** Small beside a caption or in a row of results. */
    small?: boolean;
}

/** "复制" (or another label); disabled while there is nothing to copy. */
export function CopyButton({ text, onCopy, label = '复制', disabled, small = false }: CopyButtonProps) {
    return (
        <SecondaryButton
            className={small ? 'zemlo-chip-sm' : ''}
            disabled={disabled || text === ''}
            onClick={() => void (onCopy ?? copyText)(text)}
        >
            {label}
        </SecondaryButton>
    );
}

/** "清空": the tool empties its inputs, outputs and lines in `onClear`. */
export function ClearButton({ onClear, disabled }: { onClear(): void; disabled?: boolean }) {
    return (
        <SecondaryButton disabled={disabled} onClick={onClear}>
            清空
        </SecondaryButton>
    );
}

interface ResultProps {
    value: string;
    caption?: string;
    onCopy?(text: string): unknown;
    /** Take the height the frame leaves. */
    grow?: boolean;
    children?: ReactNode;
}

/** A monospace block that keeps line breaks and wraps long words, captioned with a copy button. */
export function ResultBlock({ value, caption = '结果', onCopy, grow = false, children }: ResultProps) {
    return (
        <section aria-label={caption} className={`flex min-h-0 flex-col gap-1 ${grow ? 'flex-1' : ''}`}>
            <div className="flex items-center justify-between gap-2">
                <span className="text-zemlo-t4 font-medium text-(--color-zemlo-memo-ink-muted)">{caption}</span>
                <CopyButton text={value} onCopy={onCopy} small />
            </div>
            <pre
                data-tool-result=""
                className={`zemlo-field m-0 min-h-10 overflow-auto font-zemlo-mono leading-5 break-words whitespace-pre-wrap ${
                    grow ? 'flex-1' : 'max-h-72'
                }`}
            >
                {value}
            </pre>
            {children}
        </section>
    );
}

interface TableProps {
    /** Accessible name of the table. */
    label: string;
    columns: readonly string[];
    rows: readonly (readonly ReactNode[])[];
}

/** A small table of results with a header row. */
export function ToolTable({ label, columns, rows }: TableProps) {
    return (
        <div className="zemlo-x-scroll min-h-0">
            <table aria-label={label} className="w-full border-collapse text-zemlo-t4">
                <thead>
                    <tr>
                        {columns.map((column) => (
                            <th
                                key={column}
                                scope="col"
                                className="border-b border-(--color-zemlo-memo-hairline) px-2 py-1 text-left font-medium text-(--color-zemlo-memo-ink-muted)"
                            >
                                {column}
                            </th>
                        ))}
                    </tr>
                </thead>
                <tbody>
                    {rows.map((row, r) => (
                        <tr key={r}>
                            {row.map((cell, c) => (
                                <td
                                    key={c}
                                    className="border-b border-(--color-zemlo-memo-hairline) px-2 py-1 font-zemlo-mono break-all"
                                >
                                    {cell}
                                </td>
                            ))}
                        </tr>
                    ))}
                </tbody>
            </table>
        </div>
    );
}

interface StatsProps {
    /** Accessible name of the list. */
    label: string;
    items: readonly { label: string; value: ReactNode }[];
}

/** Labelled figures in a grid: counts, metrics, results. */
export function ToolStats({ label, items }: StatsProps) {
    return (
        <dl aria-label={label} className="m-0 grid grid-cols-[repeat(auto-fill,minmax(8.5rem,1fr))] gap-2">
            {items.map((item) => (
                <div key={item.label} className="zemlo-surface-card flex flex-col gap-0.5 px-3 py-2">
                    <dt className="text-zemlo-t5 text-(--color-zemlo-memo-ink-muted)">{item.label}</dt>
                    <dd className="m-0 font-zemlo-mono text-zemlo-t3 font-semibold break-all">{item.value}</dd>
                </div>
            ))}
        </dl>
    );
}
