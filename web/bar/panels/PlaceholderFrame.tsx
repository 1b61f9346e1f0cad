import type { ReactNode } from 'react';
import { useUiStore } from '../../core/stores/uiStore';
import { panelColorStyle, usePanelColor } from '../../core/theme/usePanelColor';
import { EmptyState } from '../../views/panel/EmptyState';
import { PanelFrame } from '../../views/panel/PanelFrame';
import { PanelHeader } from '../../views/panel/PanelHeader';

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

/** A panel whose own view has not landed yet, in the frame every panel shares. */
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
    const header = (
        <PanelHeader
            title={title}
            subtitle={subtitle}
            icon={
                <span className="flex size-7 shrink-0 items-center justify-center rounded-full bg-[#ffffff8c] text-(--zemlo-primary)">
                    {icon}
                </span>
            }
            onClose={() => useUiStore.getState().closePanels()}
        >
            {toolbar}
        </PanelHeader>
    );
    return (
        <PanelFrame
            aria-label={label}
            data-component={dataComponent}
            style={panelColorStyle(color)}
            header={header}
            footer={footer}
        >
            <div className="px-4 pb-4">{children}</div>
        </PanelFrame>
    );
}

/** The note a placeholder shows where its view will be. */
export function ComingSoon({ children }: { children: string }) {
    return <EmptyState reason={children} />;
}
