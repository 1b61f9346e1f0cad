import { X } from 'lucide-react';
import type { ReactNode } from 'react';
import { useUiStore } from '../../core/stores/uiStore';
import { panelColorStyle, usePanelColor } from '../../core/theme/usePanelColor';
import { WindowResizeHandles } from '../../core/window/WindowResizeHandles';

interface Props {
    label: string;
    title: string;
    subtitle?: string;
    icon: ReactNode;
    dataComponent?: string;
    /** Rows under the header: search fields, tabs. */
    toolbar?: ReactNode;
    footer?: ReactNode;
    children: ReactNode;
}

/** The frame a panel sits in until its own view lands: paper, header, one scroll area. */
export function PlaceholderFrame({
    label,
    title,
    subtitle,
    icon,
    dataComponent,
    toolbar,
    footer,
    children,
}: Props) {
    const color = usePanelColor();
    return (
        <section
            aria-label={label}
            data-component={dataComponent}
            style={panelColorStyle(color)}
            className="relative flex h-full max-h-full w-full max-w-full flex-col overflow-hidden rounded-zemlo-lg border"
        >
            <header className="shrink-0">
                <div className="flex min-h-11 items-center gap-2.5 px-4 pt-4 pb-2">
                    <span className="flex size-7 shrink-0 items-center justify-center rounded-full bg-[#ffffff8c] text-(--zemlo-primary)">
                        {icon}
                    </span>
                    <div className="min-w-0 flex-1">
                        <h2 className="truncate text-zemlo-t1 leading-tight font-semibold">{title}</h2>
                        {subtitle && (
                            <p className="truncate text-zemlo-t5 text-(--color-zemlo-memo-ink-muted)">
                                {subtitle}
                            </p>
                        )}
                    </div>
                    <button
                        type="button"
                        aria-label="关闭"
                        onClick={() => useUiStore.getState().closePanels()}
                        className="flex size-8 items-center justify-center rounded-full border-0 bg-transparent text-(--color-zemlo-memo-ink-muted) hover:bg-[#0000000d]"
                    >
                        <X size={16} strokeWidth={2.25} aria-hidden="true" />
                    </button>
                </div>
                {toolbar && <div className="px-4 pb-3">{toolbar}</div>}
            </header>
            <div className="zemlo-panel-scroll min-h-0 flex-1">
                <div className="zemlo-panel-body px-4 pb-4">{children}</div>
            </div>
            {footer && <footer className="shrink-0">{footer}</footer>}
            <WindowResizeHandles />
        </section>
    );
}

/** The note a placeholder shows where its view will be. */
export function ComingSoon({ children }: { children: ReactNode }) {
    return (
        <div className="zemlo-empty text-zemlo-t4 leading-5 text-(--color-zemlo-memo-ink)">
            {children}
        </div>
    );
}
