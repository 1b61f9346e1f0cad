import { Compass, GripVertical, Newspaper, Wrench } from 'lucide-react';
import type { MouseEvent } from 'react';
import { openUrlWithBrowser } from '../core/browser/openUrlWithBrowser';
import { siteBaseUrl } from '../core/config';
import { useAuthStore } from '../core/stores/authStore';
import { shownPanel, useUiStore, type PanelId } from '../core/stores/uiStore';
import { startWindowDrag } from '../core/window/windowDrag';
import { useDueTodoReminder, useTodoSync } from './dueTodoReminder';
import { AccountButton } from './floating/AccountButton';
import { BarIconButton } from './floating/BarIconButton';
import { ChatInput } from './floating/ChatInput';
import { togglePanelFromBar } from './floating/floatBar';
import { NotebookButton } from './floating/NotebookButton';
import { Tooltip } from './floating/Tooltip';
import { Wordmark } from './floating/Wordmark';

const PANEL_BUTTONS: { panel: PanelId; tooltip: string; Icon: typeof Newspaper }[] = [
    { panel: 'category', tooltip: '网站导航', Icon: Compass },
    { panel: 'news', tooltip: '今日消息', Icon: Newspaper },
    { panel: 'tools', tooltip: '常用工具', Icon: Wrench },
];

// Presses on the pill itself move the window; its controls keep their own meaning.
function dragFromPill(event: MouseEvent<HTMLElement>): void {
    if (event.button !== 0) return;
    const target = event.target as Element;
    if (target.closest('[data-no-drag], [data-component="BAR-DRAG"], button, input, a')) return;
    startWindowDrag();
}

export function FloatingBar() {
    const uid = useAuthStore((s) => s.user?.uid ?? null);
    const activePanel = useUiStore(shownPanel);
    useTodoSync(uid);
    useDueTodoReminder(uid);

    const toggle = (panel: PanelId) => () => togglePanelFromBar(panel);

    return (
        // Drawn whole in the first frame: the window is revealed with the bar already painted.
        <div
            data-component="NAV-001"
            onMouseDown={dragFromPill}
            className="zemlo-bar flex h-12 w-full items-center gap-1 pr-1.5 pl-1.5"
        >
            <NotebookButton />
            <span aria-hidden="true" className="mx-0.5 h-6 w-px shrink-0 bg-(--zemlo-bar-divider)" />
            <nav aria-label="主导航" data-no-drag="" className="flex shrink-0 items-center">
                {PANEL_BUTTONS.map(({ panel, tooltip, Icon }) => (
                    <BarIconButton
                        key={panel}
                        tooltip={tooltip}
                        active={activePanel === panel}
                        aria-pressed={activePanel === panel}
                        onClick={toggle(panel)}
                    >
                        <Icon size={21} strokeWidth={1.9} aria-hidden="true" />
                    </BarIconButton>
                ))}
            </nav>
            <ChatInput />
            <div data-no-drag="" className="flex shrink-0 items-center">
                <Tooltip label="官网">
                    <button
                        type="button"
                        data-component="ICO-SITE"
                        aria-label="官网"
                        onClick={() => void openUrlWithBrowser(siteBaseUrl())}
                        className="zemlo-bar-button flex h-9 w-12 items-center justify-center rounded-full border-0 bg-transparent p-0"
                    >
                        <Wordmark className="h-[18px] w-12" />
                    </button>
                </Tooltip>
                <AccountButton />
            </div>
            <Tooltip label="拖动">
                <span
                    role="button"
                    tabIndex={-1}
                    data-component="BAR-DRAG"
                    aria-label="拖动窗口"
                    onMouseDown={(event) => {
                        if (event.button === 0) startWindowDrag();
                    }}
                    className="flex h-9 w-4 cursor-grab items-center justify-center text-(--zemlo-bar-muted) active:cursor-grabbing"
                >
                    <GripVertical size={16} strokeWidth={2.2} aria-hidden="true" />
                </span>
            </Tooltip>
        </div>
    );
}
