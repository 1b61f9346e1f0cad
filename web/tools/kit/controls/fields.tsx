import { memo, useState, type InputHTMLAttributes, type ReactNode, type TextareaHTMLAttributes } from 'react';

const FIELD = 'zemlo-field w-full min-w-0 bg-(--zemlo-memo-input-bg) text-(--color-zemlo-memo-ink)';
const MONO = 'font-zemlo-mono';

function Labelled({ label, hideLabel, children }: { label: string; hideLabel?: boolean; children: ReactNode }) {
    return (
        <label className="flex min-w-0 flex-col gap-1">
            <span className={hideLabel ? 'sr-only' : 'text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)'}>
                {label}
            </span>
            {children}
        </label>
    );
}

type TextAreaProps = Omit<TextareaHTMLAttributes<HTMLTextAreaElement>, 'value' | 'onChange'> & {
    /** Accessible name; also the placeholder unless one is given. */
    label: string;
    value: string;
    onChange?(value: string): void;
    /** Show the label as a caption above the area. */
    showLabel?: boolean;
    /** Take the height the frame leaves (the default) or keep to its rows. */
    grow?: boolean;
};

/**
 * A monospace text area without spell checking. It draws again only when its own properties
 * change: every draw compares the element's text, which is slow for a long text.
 */
export const ToolTextArea = memo(function ToolTextArea({
    label,
    value,
    onChange,
    showLabel = false,
    grow = true,
    placeholder,
    className = '',
    rows = 4,
    ...rest
}: TextAreaProps) {
    const area = (
        <textarea
            aria-label={label}
            placeholder={placeholder ?? label}
            spellCheck={false}
            autoComplete="off"
            value={value}
            rows={rows}
            onChange={onChange ? (event) => onChange(event.currentTarget.value) : undefined}
            readOnly={rest.readOnly ?? onChange === undefined}
            className={`${FIELD} ${MONO} resize-none leading-5 ${grow ? 'min-h-24 flex-1' : ''} ${className}`}
            {...rest}
        />
    );
    if (!showLabel) return area;
    return (
        <div className={`flex min-h-0 flex-col gap-1 ${grow ? 'flex-1' : ''}`}>
            <span className="text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">{label}</span>
            {area}
        </div>
    );
});

type InputProps = Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange' | 'type'> & {
    label: string;
    hideLabel?: boolean;
};

type TextFieldProps = InputProps & {
    value: string;
    onChange(value: string): void;
    mono?: boolean;
};

/** A label and a one-line text input. */
export function TextField({ label, hideLabel, value, onChange, mono, className = '', ...rest }: TextFieldProps) {
    return (
        <Labelled label={label} hideLabel={hideLabel}>
            <input
                type="text"
                spellCheck={false}
                autoComplete="off"
                value={value}
                onChange={(event) => onChange(event.currentTarget.value)}
                className={`${FIELD} ${mono ? MONO : ''} ${className}`}
                {...rest}
            />
        </Labelled>
    );
}

/** A label and a text input with the decimal keyboard; the text is kept as typed. */
export function DecimalField(props: TextFieldProps) {
    return <TextField inputMode="decimal" {...props} />;
}

type NumberFieldProps = InputProps & {
    value: number;
    onChange(value: number): void;
};

/** A label and a number input, read with the platform's number conversion: empty reads as 0. */
export function NumberField({ label, hideLabel, value, onChange, className = '', ...rest }: NumberFieldProps) {
    return (
        <Labelled label={label} hideLabel={hideLabel}>
            <NumberInput value={value} onChange={onChange} className={`${FIELD} ${className}`} {...rest} />
        </Labelled>
    );
}


// Keeps what the user typed ("" or "1.") while the number it reads as is passed up.
function NumberInput({
    value,
    onChange,
    ...rest
}: Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange' | 'type'> & {
    value: number;
    onChange(value: number): void;
}) {
    const [draft, setDraft] = useState(() => String(value));
    const shown = Number(draft) === value ? draft : String(value);
    return (
        <input
            type="number"
            value={shown}
            onChange={(event) => {
                const text = event.currentTarget.value;
                setDraft(text);
                onChange(Number(text));
            }}
            {...rest}
        />
    );
}

type DateFieldProps = InputProps & {
    /** "YYYY-MM-DD", or empty. */
    value: string;
    onChange(value: string): void;
};

/** A label and the native date input. */
export function DateField({ label, hideLabel, value, onChange, className = '', ...rest }: DateFieldProps) {
    return (
        <Labelled label={label} hideLabel={hideLabel}>
            <input
                type="date"
                value={value}
                onChange={(event) => onChange(event.currentTarget.value)}
                className={`${FIELD} ${className}`}
                {...rest}
            />
        </Labelled>
    );
}

interface SelectProps<T extends string | number> {
    label: string;
    hideLabel?: boolean;
    value: T;
    options: readonly { value: NoInfer<T>; label: string }[];
    onChange(value: NoInfer<T>): void;
    disabled?: boolean;
}

/** A label and a choice list. */
export function SelectField<T extends string | number>({
    label,
    hideLabel,
    value,
    options,
    onChange,
    disabled,
}: SelectProps<T>) {
    return (
        <Labelled label={label} hideLabel={hideLabel}>
            <select
                value={String(value)}
                disabled={disabled}
                onChange={(event) => {
                    const picked = options[event.currentTarget.selectedIndex];
                    if (picked) onChange(picked.value);
                }}
                className={FIELD}
            >
                {options.map((option) => (
                    <option key={String(option.value)} value={String(option.value)}>
                        {option.label}
                    </option>
                ))}
            </select>
        </Labelled>
    );
}
