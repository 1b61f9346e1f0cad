import { useEffect, useRef, useState } from 'react';
import { registerOpenModal } from '../../core/focus/modal';

interface Props {
    initial: string;
    onSave(value: string | null): void;
    onCancel(): void;
}

/** The date field that takes a due date's place while it is edited. */
export function DueDateEditor({ initial, onSave, onCancel }: Props) {
    const [value, setValue] = useState(initial);
    const field = useRef<HTMLInputElement>(null);
    const done = useRef(false);

    // Escape here cancels the edit; the page's key routing would close the whole panel.
    useEffect(() => {
        const release = registerOpenModal();
        field.current?.focus();
        return release;
    }, []);

    const finish = (save: boolean) => {
        if (done.current) return;
        done.current = true;
        if (save) onSave(value.trim() === '' ? null : value.trim());
        else onCancel();
    };

    return (
        <input
            ref={field}
            type="date"
            aria-label="到期日"
            value={value}
            onChange={(event) => setValue(event.currentTarget.value)}
            onBlur={() => finish(true)}
            onKeyDown={(event) => {
                if (event.key === 'Enter') {
                    event.preventDefault();
                    event.currentTarget.blur();
                } else if (event.key === 'Escape') {
                    event.preventDefault();
                    finish(false);
                }
            }}
            className="zemlo-field w-32 py-0.5 text-zemlo-t5"
        />
    );
}
