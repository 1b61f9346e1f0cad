/** The live output of a converter, "（空）" while there is none. */
export function LiveOutput({ value, label = '输出' }: { value: string; label?: string }) {
    return (
        <pre
            aria-label={label}
            data-tool-result=""
            className={`zemlo-field m-0 max-h-60 min-h-10 overflow-auto font-zemlo-mono leading-5 break-words whitespace-pre-wrap ${
                value === '' ? 'text-(--color-zemlo-memo-ink-muted)' : ''
            }`}
        >
            {value === '' ? '（空）' : value}
        </pre>
    );
}
