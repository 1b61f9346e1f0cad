import type { ReactNode } from 'react';

export interface Choice<T> {
    value: T;
    label: ReactNode;
    /** Accessible name when the label is not plain text. */
    name?: string;
}

interface ChipsProps<T> {
    /** Name of the group, for assistive technology. */
    label: string;
    options: readonly Choice<NoInfer<T>>[];
    value: T;
    onChange(value: NoInfer<T>): void;
    disabled?: boolean;
}

/** A row of pills of which exactly one is selected. */
export function ChoiceChips<T extends string | number>({ label, options, value, onChange, disabled }: ChipsProps<T>) {
    return (
        <div role="radiogroup" aria-label={label} className="flex flex-wrap items-center gap-1.5">
            {options.map((option) => {
                const selected = option.value === value;
                return (
                    <button
                        key={String(option.value)}
                        type="button"
                        role="radio"
                        aria-checked={selected}
                        aria-label={option.name}
                        disabled={disabled}
                        onClick={() => onChange(option.value)}
                        className={`zemlo-chip ${selected ? 'zemlo-chip-active' : ''} disabled:opacity-50`}
                    >
                        {option.label}
                    </button>
                );
            })}
        </div>
    );
}

interface ToggleProps {
    label: ReactNode;
    checked: boolean;
    onChange(checked: boolean): void;
    /** A checkbox with its label (the default), or a pill that switches on and off. */
    variant?: 'checkbox' | 'chip';
    disabled?: boolean;
}

export function Toggle({ label, checked, onChange, variant = 'checkbox', disabled }: ToggleProps) {
    if (variant === 'chip') {
        return (
            <button
                type="button"
                aria-pressed={checked}
                disabled={disabled}
                onClick={() => onChange(!checked)}
                className={`zemlo-chip ${checked ? 'zemlo-chip-active' : ''} disabled:opacity-50`}
            >
                {label}
            </button>
        );
    }
    return (
        <label className={`inline-flex items-center gap-1.5 text-zemlo-t4 ${disabled ? 'opacity-50' : 'cursor-pointer'}`}>
            <input
                type="checkbox"
                checked={checked}
                disabled={disabled}
                onChange={(event) => onChange(event.currentTarget.checked)}
                className="size-3.5 accent-(--zemlo-primary)"
            />
            {label}
        </label>
    );
}
