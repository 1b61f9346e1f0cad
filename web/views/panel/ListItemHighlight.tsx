import { motion } from 'motion/react';
import type { ReactNode } from 'react';
import { HIGHLIGHT_RING, ITEM_SPRING } from './motion';

export interface ListItemHighlightProps {
    active: boolean;
    pressed?: boolean;
    children?: ReactNode;
    className?: string;
}

/** One list entry; the keyboard highlight lifts it and rings it. */
export function ListItemHighlight({
    active,
    pressed = false,
    children,
    className = '',
}: ListItemHighlightProps) {
    const target = active ? { y: -2, scale: pressed ? 0.97 : 1 } : { y: 0, scale: 1 };
    return (
        <motion.div
            data-kb-active={active ? 'true' : undefined}
            initial={false}
            animate={target}
            transition={ITEM_SPRING}
            style={active ? HIGHLIGHT_RING : undefined}
            className={className}
        >
            {children}
        </motion.div>
    );
}
