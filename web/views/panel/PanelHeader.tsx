import { ArrowLeft, X } from 'lucide-react';
import type { ReactNode } from 'react';

export interface PanelHeaderProps {
    title?: string;
    subtitle?: string;
    /** Shown before the title when there is no back button. */
    icon?: ReactNode;
    backLabel?: string;
    onBack?: () => void;
    /** At the right end, before the close button. */
    trailing?: ReactNode;
    onClose?: () => void;
    closeAriaLabel?: string;
    titleSize?: 'default' | 'large';
    bordered?: boolean;
    /** A row under the header: search fields, toolbars. */
    children?: ReactNode;
    className?: string;
}

export function PanelHeader({
    title,
    subtitle,
    icon,
    backLabel,
    onBack,
    trailing,
    onClose,
    closeAriaLabel = '关闭',
    titleSize = 'default',
    bordered = false,
    children,
    className = '',
}: PanelHeaderProps) {
    const hasBack = backLabel !== undefined && onBack !== undefined;
    const large = titleSize === 'large';
    const hasRow = children !== undefined && children !== null && children !== false;
    return (
        <header
            className={`${bordered ? 'border-b border-(--zemlo-memo-border)' : ''} ${className}`}
        >
            <div
                className={`flex items-center gap-2.5 px-4 pt-4 ${hasRow ? 'pb-2' : 'pb-3'} ${large ? 'min-h-14' : 'min-h-11'}`}
            >
                {hasBack ? (
                    <button
                        type="button"
                        onClick={onBack}
                        className="flex shrink-0 items-center gap-1 border-0 bg-transparent p-0 text-zemlo-t2 font-medium text-(--zemlo-primary)"
                    >
                        <ArrowLeft size={16} strokeWidth={2.25} aria-hidden="true" />
                        {backLabel}
                    </button>
                ) : (
                    icon
                )}
                {(title !== undefined || subtitle !== undefined) && (
                    <div className="min-w-0 flex-1">
                        {title !== undefined && (
                            <h2
                                className={`m-0 truncate ${large ? 'text-zemlo-24 leading-tight font-bold tracking-tight' : 'text-zemlo-t1 leading-tight font-semibold'}`}
                            >
                                {title}
                            </h2>
                        )}
                        {subtitle !== undefined && (
                            <p className="m-0 truncate text-zemlo-t5 text-(--color-zemlo-memo-ink-muted)">
                                {subtitle}
                            </p>
                        )}
                    </div>
                )}
                {(trailing !== undefined || onClose !== undefined) && (
                    <div className="ml-auto flex shrink-0 items-center gap-1.5">
                        {trailing}
                        {onClose !== undefined && (
                            <button
                                type="button"
                                aria-label={closeAriaLabel}
                                onClick={onClose}
                                className="flex size-8 items-center justify-center rounded-full border-0 bg-transparent p-0 text-(--color-zemlo-memo-ink-muted) hover:bg-[#0000000d]"
                            >
                                <X size={16} strokeWidth={2.25} aria-hidden="true" />
                            </button>
                        )}
                    </div>
                )}
            </div>
            {hasRow && <div className="px-4 pb-3">{children}</div>}
        </header>
    );
}
