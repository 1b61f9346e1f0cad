import { Search } from 'lucide-react';
import { useState } from 'react';

/** The search field a navigator-like panel opens with; it takes the keys first. */
export function SearchField({ placeholder }: { placeholder: string }) {
    const [value, setValue] = useState('');
    return (
        <label className="zemlo-field flex items-center gap-2 py-1.5">
            <Search size={15} strokeWidth={2} aria-hidden="true" className="shrink-0 opacity-60" />
            <input
                type="search"
                data-zemlo-first-field=""
                value={value}
                onChange={(event) => setValue(event.currentTarget.value)}
                placeholder={placeholder}
                aria-label={placeholder}
                autoComplete="off"
                className="min-w-0 flex-1 border-0 bg-transparent text-zemlo-t2 text-(--color-zemlo-memo-ink) outline-none"
            />
        </label>
    );
}
