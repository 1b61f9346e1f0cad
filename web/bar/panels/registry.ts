import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import type { PanelId } from '../../core/stores/uiStore';
import type { CoachPanelProps } from './CoachPlaceholder';

// Panels load on first open, so the empty bar starts with the least script. Each view
// replaces its entry here when it lands.
export const NotebookPanel = lazy(() => import('./NotebookPlaceholder'));
export const NavigatorPanel = lazy(() => import('./NavigatorPlaceholder'));
export const NewspaperPanel = lazy(() => import('./NewspaperPlaceholder'));
export const ToolsPanel = lazy(() => import('../../tools/panel/ToolsPanel'));
export const CoachPanel: LazyExoticComponent<ComponentType<CoachPanelProps>> = lazy(
    () => import('./CoachPlaceholder'),
);

type PlainPanel = Exclude<PanelId, 'none' | 'chat'>;

export const plainPanels: Record<PlainPanel, LazyExoticComponent<ComponentType>> = {
    memo: NotebookPanel,
    category: NavigatorPanel,
    news: NewspaperPanel,
    tools: ToolsPanel,
};
