import { useRef, useState, type ReactNode } from 'react';

interface Props {
    /** What the zone says (the chosen file's name once there is one). */
    label: ReactNode;
    /** Accessible name, when the label is not plain text. */
    name?: string;
    /** The file picker's filter, as the input's accept attribute. */
    accept?: string;
    /** Take every file of a pick or drop; otherwise only the first. */
    multiple?: boolean;
    onFiles(files: File[]): void;
    disabled?: boolean;
    children?: ReactNode;
}

/** A dashed area: a click opens the file picker, a drop hands over its files. */
export function DropZone({ label, name, accept, multiple = false, onFiles, disabled, children }: Props) {
    const input = useRef<HTMLInputElement>(null);
    const [over, setOver] = useState(false);

    const take = (list: FileList | null) => {
        const files = list ? Array.from(list) : [];
        if (files.length === 0) return;
        onFiles(multiple ? files : files.slice(0, 1));
    };
    const pick = () => {
        if (!disabled) input.current?.click();
    };

    return (
        <div
            role="button"
            tabIndex={disabled ? -1 : 0}
            aria-label={name ?? (typeof label === 'string' ? label : undefined)}
            aria-disabled={disabled || undefined}
            onClick={pick}
            onKeyDown={(event) => {
                if (event.key === 'Enter' || event.key === ' ') {
                    event.preventDefault();
                    pick();
                }
            }}
            onDragOver={(event) => {
                event.preventDefault();
                if (!disabled) setOver(true);
            }}
            onDragLeave={() => setOver(false)}
            onDrop={(event) => {
                event.preventDefault();
                setOver(false);
                if (!disabled) take(event.dataTransfer.files);
            }}
            data-drag-over={over || undefined}
            className={`flex min-h-20 cursor-pointer flex-col items-center justify-center gap-1 rounded-zemlo-md border-2 border-dashed bg-(--zemlo-memo-input-bg) px-3 py-4 text-center text-zemlo-t4 ${
                over ? 'border-(--zemlo-primary)' : 'border-(--color-zemlo-memo-hairline)'
            } ${disabled ? 'cursor-default opacity-50' : ''}`}
        >
            <span>{label}</span>
            {children}
            <input
                ref={input}
                type="file"
                hidden
                accept={accept}
                multiple={multiple}
                onClick={(event) => event.stopPropagation()}
                onChange={(event) => {
                    take(event.currentTarget.files);
                    // the same file can be picked again after a clear
                    event.currentTarget.value = '';
                }}
            />
        </div>
    );
}
