import { useEffect, useReducer } from 'react';
import { claimEscape } from '../../../core/focus/escapeClaims';
import { ToolFrame, ToolNote } from '../../kit';
import { CALC_HINT, initialCalcState, KEYPAD, keyFromKeyboard, pressKey } from './calculator';

const typingInField = (element: Element | null): boolean =>
    element instanceof HTMLInputElement || element instanceof HTMLTextAreaElement;

// Keys typed into a field, and combinations, belong to others.
const takesKeys = (event: KeyboardEvent): boolean =>
    !event.isComposing &&
    !event.ctrlKey &&
    !event.metaKey &&
    !event.altKey &&
    !typingInField(document.activeElement) &&
    !typingInField(event.target as Element | null);

export default function Calculator() {
    const [state, press] = useReducer(pressKey, initialCalcState);

    // Escape is C here, so it must not close the panel first.
    useEffect(() => claimEscape(takesKeys), []);

    useEffect(() => {
        const onKey = (event: KeyboardEvent) => {
            if (!takesKeys(event)) return;
            const key = keyFromKeyboard(event.key);
            if (!key) return;
            // Enter would also click a focused key, Backspace and "/" have page defaults.
            event.preventDefault();
            event.stopPropagation();
            press(key);
        };
        window.addEventListener('keydown', onKey);
        return () => window.removeEventListener('keydown', onKey);
    }, []);

    return (
        <ToolFrame>
            <output
                aria-label="显示"
                aria-live="polite"
                // the keys are read on the window; the display holds the focus for them
                tabIndex={-1}
                data-zemlo-first-field=""
                className="zemlo-field block truncate text-right font-zemlo-mono text-2xl leading-10"
            >
                {state.display}
            </output>
            <div className="grid grid-cols-4 gap-2">
                {KEYPAD.flat().map(({ key, wide, primary }) => (
                    <button
                        key={key}
                        type="button"
                        onClick={() => press(key)}
                        className={`zemlo-btn h-10 text-base ${wide ? 'col-span-2' : ''} ${
                            primary
                                ? 'zemlo-btn-primary'
                                : 'bg-(--zemlo-memo-input-bg) font-medium text-(--color-zemlo-memo-ink)'
                        }`}
                    >
                        {key}
                    </button>
                ))}
            </div>
            <ToolNote>{CALC_HINT}</ToolNote>
        </ToolFrame>
    );
}
