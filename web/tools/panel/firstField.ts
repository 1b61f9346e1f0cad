import { FIRST_FIELD_SELECTOR, KEY_SINK_SELECTOR } from '../../core/focus/focus';

// Where a tool takes its input: typed text first, a drop zone for files; option controls
// (choices set before the text) only when there is nothing else. Read-only areas show results.
const ENTRY = [
    'input:not([type="hidden"]):not([type="file"]):not([type="checkbox"]):not([type="radio"]):not([type="range"]):not([type="color"]):not(:disabled):not([readonly])',
    'textarea:not(:disabled):not([readonly])',
    '[role="button"][tabindex="0"]',
].join(', ');
const OPTIONS = 'input:not([type="hidden"]):not(:disabled):not([readonly]), select:not(:disabled)';

function shown(element: HTMLElement): boolean {
    if (getComputedStyle(element).visibility === 'hidden') return false;
    for (let at: HTMLElement | null = element; at; at = at.parentElement) {
        if (at.hidden || getComputedStyle(at).display === 'none') return false;
    }
    return true;
}

/** The open tool's first field: the one it marks itself, else its first field on screen. */
export function findFirstField(body: HTMLElement): HTMLElement | null {
    const marked = body.querySelector<HTMLElement>(FIRST_FIELD_SELECTOR);
    if (marked) return marked;
    // Filtered by hand so the fields keep document order in every engine.
    const all = [...body.querySelectorAll<HTMLElement>('*')];
    const first = (selector: string) => all.find((el) => el.matches(selector) && shown(el));
    return first(ENTRY) ?? first(OPTIONS) ?? null;
}

const isTextField = (element: Element) =>
    element instanceof HTMLTextAreaElement ||
    (element instanceof HTMLInputElement && !element.matches(KEY_SINK_SELECTOR)) ||
    (element instanceof HTMLElement && element.isContentEditable);

/**
 * Marks the tool's first field as the panel's first field and focuses it, unless the user has
 * meanwhile gone to a text field elsewhere. True when the field took the focus.
 */
export function focusToolField(body: HTMLElement): boolean {
    const field = findFirstField(body);
    if (!field) return false;
    field.setAttribute('data-zemlo-first-field', '');
    const active = document.activeElement;
    if (active && !body.contains(active) && isTextField(active)) return false;
    field.focus();
    return document.activeElement === field;
}
