// The notebook's tabs and which arrow presses move between them.

export const notebookTabs = [
    { id: 'todo', label: '待办' },
    { id: 'note', label: '记事' },
    { id: 'calendar', label: '时间' },
] as const;

export type NotebookTabId = (typeof notebookTabs)[number]['id'];

export function isNotebookTab(id: unknown): id is NotebookTabId {
    return notebookTabs.some((tab) => tab.id === id);
}

export function tabIndex(id: NotebookTabId): number {
    return notebookTabs.findIndex((tab) => tab.id === id);
}

/** The tab an arrow key leads to from `current`, or null at the end or for another key. */
export function tabBeside(current: NotebookTabId, key: string | undefined): NotebookTabId | null {
    const step = key === 'ArrowRight' ? 1 : key === 'ArrowLeft' ? -1 : 0;
    if (step === 0) return null;
    return notebookTabs[tabIndex(current) + step]?.id ?? null;
}

/** Start and end of the selection; fields without a caret (date, number) count as 0. */
function caretOf(field: HTMLInputElement | HTMLTextAreaElement): [number, number] {
    try {
        const start = field.selectionStart;
        const end = field.selectionEnd;
        if (start === null || end === null) return [0, 0];
        return [start, end];
    } catch {
        return [0, 0];
    }
}

/**
 * Whether the focused element uses a left or right arrow itself: a selection list always; a
 * text field while it has a selection or its caret is not at the edge on the key's side.
 */
export function fieldTakesKey(focused: Element | null, key: string): boolean {
    if (focused instanceof HTMLSelectElement) return true;
    if (!(focused instanceof HTMLInputElement || focused instanceof HTMLTextAreaElement)) {
        return false;
    }
    const [start, end] = caretOf(focused);
    if (start !== end) return true;
    if (key === 'ArrowLeft') return start > 0;
    if (key === 'ArrowRight') return start < focused.value.length;
    return false;
}
