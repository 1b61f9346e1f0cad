import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import type { PanelId } from '../../core/stores/uiStore';
import type { CoachChatPanelProps } from '../../views/coach/CoachChatPanel';

// Panels load on first open, so the empty bar starts with the least script. Each view
// replaces its entry here when it lands.
export const NotebookPanel = lazy(() => import('../../views/notebook/NotebookPanel'));
export const NavigatorPanel = lazy(() => import('../../views/navigator/NavigatorPanel'));
export const NewspaperPanel = lazy(() => import('../../views/newspaper/NewspaperPanel'));
export const ToolsPanel = lazy(() => import('../../tools/panel/ToolsPanel'));
export const CoachPanel: LazyExoticComponent<ComponentType<CoachChatPanelProps>> = lazy(
    () => import('../../views/coach/CoachChatPanel'),
);

type PlainPanel = Exclude<PanelId, 'none' | 'chat'>;

export const plainPanels: Record<PlainPanel, LazyExoticComponent<ComponentType>> = {
    memo: NotebookPanel,
    category: NavigatorPanel,
    news: NewspaperPanel,
    tools: ToolsPanel,
};
