import { Search } from 'lucide-react';
import type { Ref } from 'react';

export interface SearchFieldProps {
    /** Placeholder and accessible name. */
    label: string;
    value: string;
    onChange(text: string): void;
    inputRef?: Ref<HTMLInputElement>;
    className?: string;
}

/** The search field a panel opens with: the page's focus contract finds it by its type. */
export function SearchField({ label, value, onChange, inputRef, className = '' }: SearchFieldProps) {
    return (
        <label className={`zemlo-field flex items-center gap-2 py-1.5 ${className}`}>
            <Search size={15} strokeWidth={2} aria-hidden="true" className="shrink-0 opacity-60" />
            <input
                ref={inputRef}
                type="search"
                data-zemlo-first-field=""
                value={value}
                onChange={(event) => onChange(event.currentTarget.value)}
                placeholder={label}
                aria-label={label}
                autoComplete="off"
                spellCheck={false}
                className="min-w-0 flex-1 border-0 bg-transparent text-zemlo-t2 text-(--color-zemlo-memo-ink) outline-none"
            />
        </label>
    );
}
