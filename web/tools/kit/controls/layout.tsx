import type { ReactNode } from 'react';

interface FrameProps {
    children: ReactNode;
    /** Scroll inside when the content is taller than the panel body. */
    scroll?: boolean;
    className?: string;
}

/** A tool's column: fills the panel body and holds the controls in order. */
export function ToolFrame({ children, scroll = false, className = '' }: FrameProps) {
    return (
        <div
            data-tool-frame=""
            className={`flex min-h-0 flex-1 flex-col gap-3 text-zemlo-t2 text-(--color-zemlo-memo-ink) ${
                scroll ? 'overflow-y-auto' : ''
            } ${className}`}
        >
            {children}
        </div>
    );
}

/** A wrapping row of buttons, chips or options. */
export function ToolRow({ children, className = '' }: { children: ReactNode; className?: string }) {
    return <div className={`flex flex-wrap items-center gap-2 ${className}`}>{children}</div>;
}

/** A note or footer in the muted ink. */
export function ToolNote({ children }: { children: ReactNode }) {
    return <p className="m-0 text-zemlo-t5 leading-4 text-(--color-zemlo-memo-ink-muted)">{children}</p>;
}

/** The text of the last copy (or another short confirmation); nothing while empty. */
export function StatusLine({ text }: { text: string }) {
    if (text === '') return null;
    return (
        <p role="status" className="m-0 text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">
            {text}
        </p>
    );
}

/** The message of the last failed operation; nothing while empty. */
export function ErrorLine({ text }: { text: string }) {
    if (text === '') return null;
    return (
        <p role="alert" className="m-0 text-zemlo-t4 text-zemlo-error">
            {text}
        </p>
    );
}
