interface Props {
    /** The caption with the current value, for example "长度 16"; also the accessible name. */
    label: string;
    value: number;
    min: number;
    max: number;
    step?: number;
    onChange(value: number): void;
    disabled?: boolean;
}

/** A captioned slider. */
export function RangeField({ label, value, min, max, step = 1, onChange, disabled }: Props) {
    return (
        <label className="flex min-w-0 flex-col gap-1">
            <span className="text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">{label}</span>
            <input
                type="range"
                aria-label={label}
                min={min}
                max={max}
                step={step}
                value={value}
                disabled={disabled}
                onChange={(event) => onChange(Number(event.currentTarget.value))}
                className="w-full accent-(--zemlo-primary)"
            />
        </label>
    );
}
