import type { CSSProperties, ReactNode, Ref } from 'react';
import { WindowResizeHandles } from '../../core/window/WindowResizeHandles';

export interface PanelFrameProps {
    header?: ReactNode;
    footer?: ReactNode;
    children?: ReactNode;
    className?: string;
    style?: CSSProperties;
    'aria-label': string;
    'data-component'?: string;
    shellRef?: Ref<HTMLElement>;
    showResizeHandles?: boolean;
}

/**
 * The frame every panel sits in: header, one scroll area, footer. Panels find their scroll
 * container by `zemlo-panel-scroll`, so nothing else inside a panel may carry that class.
 */
export function PanelFrame({
    header,
    footer,
    children,
    className = '',
    style,
    'aria-label': label,
    'data-component': component,
    shellRef,
    showResizeHandles = true,
}: PanelFrameProps) {
    return (
        <section
            ref={shellRef}
            aria-label={label}
            data-component={component}
            style={style}
            className={`relative flex h-full max-h-full w-full max-w-full flex-col overflow-hidden rounded-zemlo-lg border ${className}`}
        >
            {header !== undefined && <div className="shrink-0">{header}</div>}
            <div className="zemlo-panel-scroll min-h-0 flex-1">
                <div className="zemlo-panel-body">{children}</div>
            </div>
            {footer !== undefined && <div className="shrink-0">{footer}</div>}
            {showResizeHandles && <WindowResizeHandles />}
        </section>
    );
}
