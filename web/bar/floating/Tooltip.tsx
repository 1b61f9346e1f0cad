import { useEffect, useRef, useState, type ReactNode } from 'react';

export const TOOLTIP_DELAY_MS = 350;

interface Props {
    label: string;
    /** While true the tooltip stays hidden (the chat input while it has the focus). */
    suppressed?: boolean;
    children: ReactNode;
    className?: string;
}

/** A label under its element, 350 ms after the pointer or the focus arrives. */
export function Tooltip({ label, suppressed = false, children, className = '' }: Props) {
    const [shown, setShown] = useState(false);
    const timer = useRef<number | undefined>(undefined);

    const arrive = () => {
        window.clearTimeout(timer.current);
        timer.current = window.setTimeout(() => setShown(true), TOOLTIP_DELAY_MS);
    };
    const leave = () => {
        window.clearTimeout(timer.current);
        setShown(false);
    };
    useEffect(() => () => window.clearTimeout(timer.current), []);

    return (
        <span
            className={`relative inline-flex ${className}`}
            onPointerEnter={arrive}
            onPointerLeave={leave}
            onFocus={arrive}
            onBlur={leave}
        >
            {children}
            {shown && !suppressed && (
                <span
                    role="tooltip"
                    className="pointer-events-none absolute top-[calc(100%+3px)] left-1/2 z-50 -translate-x-1/2 rounded-full bg-[#1c1c1ee6] px-2 py-px text-[11px] leading-[15px] font-medium whitespace-nowrap text-white shadow-[0_2px_8px_#0000002e]"
                >
                    {label}
                </span>
            )}
        </span>
    );
}
