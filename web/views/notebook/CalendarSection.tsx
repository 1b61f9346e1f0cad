import { useId, useState, type ReactNode } from 'react';

interface Props {
    title: string;
    children: ReactNode;
    collapsible?: boolean;
    defaultOpen?: boolean;
}

/** One card of the calendar; a collapsible card folds down to its header. */
export function CalendarSection({ title, children, collapsible = false, defaultOpen = true }: Props) {
    const [open, setOpen] = useState(defaultOpen);
    const titleId = useId();
    const shown = !collapsible || open;
    return (
        <section
            aria-labelledby={titleId}
            className="rounded-zemlo-md border border-(--color-zemlo-memo-hairline) bg-[rgb(255_255_255/55%)] px-3 py-2.5"
        >
            {collapsible ? (
                <button
                    type="button"
                    aria-expanded={open}
                    onClick={() => setOpen((was) => !was)}
                    className="flex w-full items-center justify-between border-0 bg-transparent p-0 text-left"
                >
                    <span id={titleId} className="text-zemlo-t2 font-semibold text-(--color-zemlo-memo-ink)">
                        {title}
                    </span>
                    <span className="text-zemlo-t5 text-(--color-zemlo-memo-ink-muted)">
                        {open ? '收起' : '展开'}
                    </span>
                </button>
            ) : (
                <h3 id={titleId} className="m-0 text-zemlo-t2 font-semibold text-(--color-zemlo-memo-ink)">
                    {title}
                </h3>
            )}
            {shown && <div className="mt-2">{children}</div>}
        </section>
    );
}
