export { EmptyState, type EmptyStateProps } from './EmptyState';
export { ListItemHighlight, type ListItemHighlightProps } from './ListItemHighlight';
export { LoadingState } from './LoadingState';
export { logSearch } from './logSearch';
export { networkErrorText } from './networkError';
export {
    FADE,
    HIGHLIGHT_RING,
    ITEM_SPRING,
    PANEL_SPRING,
    TAP_FEEDBACK,
    useLayerWhileMoving,
    valuesFromScript,
} from './motion';
export { PanelFrame, type PanelFrameProps } from './PanelFrame';
export { PanelHeader, type PanelHeaderProps } from './PanelHeader';
export { SearchField, type SearchFieldProps } from './SearchField';
export { FIRST_ROWS, useRowsDrawn } from './useRowsDrawn';
export {
    useListNavigation,
    type ListNavigation,
    type ListNavigationOptions,
} from './useListNavigation';
