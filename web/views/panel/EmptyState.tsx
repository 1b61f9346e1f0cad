import type { ReactNode } from 'react';

export interface EmptyStateProps {
    reason: string;
    actionLabel?: string;
    onAction?: () => void;
    children?: ReactNode;
}

export function EmptyState({ reason, actionLabel, onAction, children }: EmptyStateProps) {
    return (
        <div className="zemlo-empty">
            <p className="m-0 text-zemlo-t4 leading-5 text-(--color-zemlo-memo-ink)">{reason}</p>
            {children}
            {actionLabel !== undefined && onAction !== undefined && (
                <button
                    type="button"
                    onClick={onAction}
                    className="zemlo-btn zemlo-btn-primary mt-2.5"
                >
                    {actionLabel}
                </button>
            )}
        </div>
    );
}
