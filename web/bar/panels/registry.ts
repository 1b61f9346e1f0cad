import { createElement } from 'react';
import { preloadable, rehearse, type Preloadable } from '../../core/loadable';
import type { PanelId } from '../../core/stores/uiStore';
import type { CoachChatPanelProps } from '../../views/coach/CoachChatPanel';

// Panels are not part of the empty bar's script: each loads once the bar idles, or on first
// open when that comes sooner. Each view replaces its entry here when it lands.
const loadNotebook = () => import('../../views/notebook/NotebookPanel');
export const NotebookPanel = preloadable(loadNotebook);
export const NavigatorPanel = preloadable(() => import('../../views/navigator/NavigatorPanel'));
const loadNewspaper = () => import('../../views/newspaper/NewspaperPanel');
export const NewspaperPanel = preloadable(loadNewspaper);
export const ToolsPanel = preloadable(() => import('../../tools/panel/ToolsPanel'));
const loadCoach = () => import('../../views/coach/CoachChatPanel');
export const CoachPanel: Preloadable<CoachChatPanelProps> = preloadable(loadCoach);

type PlainPanel = Exclude<PanelId, 'none' | 'chat'>;

export const plainPanels: Record<PlainPanel, Preloadable<object>> = {
    memo: NotebookPanel,
    category: NavigatorPanel,
    news: NewspaperPanel,
    tools: ToolsPanel,
};

const SIZE = { width: 450, height: 480 };

/** The panels' code and what they load next, in the order it is loaded ahead of use. */
export const preloadPanels: readonly (() => Promise<unknown>)[] = [
    NotebookPanel.preload,
    ToolsPanel.preload,
    NavigatorPanel.preload,
    CoachPanel.preload,
    () => loadCoach().then((coach) => coach.prepareChatSounds()),
    NewspaperPanel.preload,
    // The edition comes over the network: asked for here, waited for only by the paper's
    // rehearsal, which is last so that nothing else waits behind it.
    () => loadNewspaper().then((newspaper) => void newspaper.preloadEdition()),
    () => loadNotebook().then((notebook) => notebook.CalendarTab.preload()),
    () => rehearse(createElement(NotebookPanel), SIZE, { effects: true }),
    () => loadNotebook().then((notebook) => rehearse(createElement(notebook.CalendarTab, {}), SIZE)),
    () => rehearse(createElement(ToolsPanel), SIZE),
    () => rehearse(createElement(NavigatorPanel), SIZE),
    () => rehearse(createElement(CoachPanel, { initialDraft: '', onInitialDraftConsumed: () => {} }), SIZE),
    () =>
        loadNewspaper()
            .then((newspaper) => newspaper.preloadEdition())
            .then(() => rehearse(createElement(NewspaperPanel), SIZE)),
];
