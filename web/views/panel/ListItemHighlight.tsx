import { animate } from 'motion/react';
import { useLayoutEffect, useRef, type ReactNode } from 'react';
import { HIGHLIGHT_RING, ITEM_SPRING } from './motion';

export interface ListItemHighlightProps {
    active: boolean;
    pressed?: boolean;
    children?: ReactNode;
    className?: string;
}

/**
 * One list entry; the keyboard highlight lifts it and rings it. A plain element that is
 * animated only when it moves: long lists draw their first frame without a motion component
 * per entry.
 */
export function ListItemHighlight({
    active,
    pressed = false,
    children,
    className = '',
}: ListItemHighlightProps) {
    const box = useRef<HTMLDivElement>(null);
    const y = active ? -2 : 0;
    const scale = active && pressed ? 0.97 : 1;
    const drawn = useRef(false);

    useLayoutEffect(() => {
        const element = box.current;
        if (element === null) return undefined;
        if (!drawn.current) {
            // The first frame takes its place at once, as an entry that starts highlighted does.
            drawn.current = true;
            if (y !== 0) element.style.transform = `translateY(${y}px)`;
            return undefined;
        }
        const moving = animate(element, { y, scale }, ITEM_SPRING);
        return () => moving.stop();
    }, [y, scale]);

    return (
        <div
            ref={box}
            data-kb-active={active ? 'true' : undefined}
            style={active ? HIGHLIGHT_RING : undefined}
            className={className}
        >
            {children}
        </div>
    );
}
