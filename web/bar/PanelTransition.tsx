import { motion, type Variants } from 'motion/react';
import { useState, type ReactNode } from 'react';
import { PANEL_SPRING, useLayerWhileMoving, valuesFromScript } from '../views/panel/motion';

export interface SlideContext {
    direction: -1 | 0 | 1;
    instant: boolean;
}

const still = { x: 0, y: 0, opacity: 1, scale: 1 };

// Sideways along the Tab order when one panel replaces another, else up from below. The
// context is read when the variant is used, so a leaving panel goes the way the newest move
// asks for (AnimatePresence hands it the current `custom`).
export const panelVariants: Variants = {
    enter: ({ direction, instant }: SlideContext) => {
        if (instant) return still;
        return direction === 0
            ? { x: 0, y: 10, opacity: 0, scale: 0.98 }
            : { x: 24 * direction, y: 0, opacity: 0, scale: 0.98 };
    },
    shown: still,
    leave: ({ direction, instant }: SlideContext) => {
        if (instant) return { opacity: 0, transition: { duration: 0 } };
        const to =
            direction === 0
                ? { x: 0, y: 8, opacity: 0, scale: 0.985 }
                : { x: -16 * direction, y: 0, opacity: 0, scale: 0.985 };
        return { ...to, transition: PANEL_SPRING };
    },
};

interface Props extends SlideContext {
    /** Drawn for a rehearsal: out of sight and reach, and gone at once when it leaves. */
    unseen?: boolean;
    children: ReactNode;
}

const leaveAtOnce = { opacity: 0, transition: { duration: 0 } };

/** The enter and exit animation of one panel; instant swaps skip it. */
export function PanelTransition({ direction, instant, unseen = false, children }: Props) {
    const layer = useLayerWhileMoving(!instant);
    // The entrance runs from the panel's first render, right after the click that asked for it
    // (after the old panel has left, in a swap): the frames the page spends building the panel
    // and growing the window are not added to the fade on top.
    const [entrance] = useState(() => ({ ...PANEL_SPRING, startTime: performance.now() }));
    return (
        <motion.div
            custom={{ direction, instant }}
            variants={panelVariants}
            initial="enter"
            animate="shown"
            exit={unseen ? leaveAtOnce : 'leave'}
            transition={instant ? { duration: 0 } : entrance}
            onUpdate={valuesFromScript}
            onAnimationStart={layer.onAnimationStart}
            onAnimationComplete={layer.onAnimationComplete}
            style={{ visibility: unseen ? 'hidden' : undefined, willChange: layer.willChange }}
            inert={unseen}
            aria-hidden={unseen || undefined}
            className="h-full w-full"
        >
            {children}
        </motion.div>
    );
}
