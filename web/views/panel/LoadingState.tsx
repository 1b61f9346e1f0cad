export function LoadingState({ label = '加载中' }: { label?: string }) {
    return (
        <div
            role="status"
            aria-live="polite"
            aria-label={label}
            className="flex flex-col items-center gap-2 py-8 text-(--color-zemlo-memo-ink-muted)"
        >
            <span className="zemlo-busy-dots" aria-hidden="true">
                <span />
                <span />
                <span />
            </span>
            <span className="text-zemlo-t4">{label}</span>
        </div>
    );
}
