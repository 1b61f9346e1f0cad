import type { ComponentProps, ReactNode } from 'react';
import { Tooltip } from './Tooltip';

interface Props extends Omit<ComponentProps<'button'>, 'children'> {
    tooltip: string;
    active?: boolean;
    children: ReactNode;
}

/** A round button of the bar; its icon takes the current text colour. */
export function BarIconButton({
    tooltip,
    active = false,
    children,
    className = '',
    ...rest
}: Props) {
    return (
        <Tooltip label={tooltip}>
            <button
                type="button"
                aria-label={rest['aria-label'] ?? tooltip}
                aria-pressed={rest['aria-pressed']}
                className={`zemlo-bar-button flex size-9 items-center justify-center rounded-full border-0 bg-transparent p-0 ${
                    active ? 'text-(--zemlo-primary)' : 'text-(--zemlo-bar-fg)'
                } ${className}`}
                {...rest}
            >
                {children}
            </button>
        </Tooltip>
    );
}
