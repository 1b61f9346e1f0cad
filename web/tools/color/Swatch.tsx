interface Props {
    hex: string;
    title: string;
    onCopy(text: string): unknown;
}

/** A colour chip labelled with its hex; a click copies the hex. */
export function Swatch({ hex, title, onCopy }: Props) {
    return (
        <button
            type="button"
            title={title}
            aria-label={title}
            onClick={() => void onCopy(hex)}
            className="flex min-w-0 flex-col overflow-hidden rounded-zemlo-md border border-(--color-zemlo-memo-hairline) text-left"
        >
            <span className="h-10 w-full" style={{ background: hex }} />
            <span className="px-1.5 py-1 font-zemlo-mono text-zemlo-t5">{hex}</span>
        </button>
    );
}
