import { useEffect, useLayoutEffect, useRef, type KeyboardEvent as ReactKeyboardEvent } from 'react';
import { registerOpenModal } from '../../../core/focus/modal';

const FOCUSABLE = [
    'button:not(:disabled)',
    'input:not(:disabled)',
    'select:not(:disabled)',
    'textarea:not(:disabled)',
    '[href]',
].join(', ');

/**
 * Modal while open: the page's key routing stands aside, Escape closes (not while `busy`), Tab
 * stays inside, and the focus goes back where it was when the dialog closes. Gives the Tab
 * handler for the dialog element.
 */
export function useModalDialog(open: boolean, busy: boolean, onClose: () => void) {
    const dialogRef = useRef<HTMLElement>(null);
    const busyRef = useRef(busy);
    const closeRef = useRef(onClose);
    useLayoutEffect(() => {
        busyRef.current = busy;
        closeRef.current = onClose;
    });

    useEffect(() => {
        if (!open) return;
        const release = registerOpenModal();
        const before =
            document.activeElement instanceof HTMLElement ? document.activeElement : null;
        const onKeyDown = (event: KeyboardEvent) => {
            if (event.key !== 'Escape' || event.isComposing) return;
            event.preventDefault();
            if (!busyRef.current) closeRef.current();
        };
        window.addEventListener('keydown', onKeyDown);
        return () => {
            window.removeEventListener('keydown', onKeyDown);
            release();
            if (before?.isConnected) before.focus();
        };
    }, [open]);

    const keepFocusInside = (event: ReactKeyboardEvent<HTMLElement>) => {
        if (event.key !== 'Tab' || !dialogRef.current) return;
        // Filtered by hand so the list keeps document order in every engine.
        const items = [...dialogRef.current.querySelectorAll<HTMLElement>('*')].filter((el) =>
            el.matches(FOCUSABLE),
        );
        const first = items[0];
        const last = items[items.length - 1];
        if (!first || !last) return;
        if (event.shiftKey && document.activeElement === first) {
            event.preventDefault();
            last.focus();
        } else if (!event.shiftKey && document.activeElement === last) {
            event.preventDefault();
            first.focus();
        }
    };

    return { dialogRef, keepFocusInside };
}
