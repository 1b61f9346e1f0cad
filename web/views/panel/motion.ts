import type { Transition } from 'motion/react';
import { useState } from 'react';

/** Highlight movement, small buttons, chat bubbles. */
export const ITEM_SPRING = {
    type: 'spring',
    stiffness: 380,
    damping: 32,
} as const satisfies Transition;

/** Dialogs, panel swaps and the navigator's column changes. */
export const PANEL_SPRING = {
    type: 'spring',
    stiffness: 420,
    damping: 36,
    mass: 0.85,
} as const satisfies Transition;

/** Dialog backdrops. */
export const FADE = { duration: 0.2, ease: 'easeInOut' } as const satisfies Transition;

/** Pressed look of buttons drawn with motion (`whileTap`). */
export const TAP_FEEDBACK = { scale: 0.97, filter: 'brightness(0.94)' } as const;

/** The ring around the highlighted list entry. */
export const HIGHLIGHT_RING = {
    boxShadow: '0 0 0 2px color-mix(in srgb, var(--zemlo-primary) 70%, transparent)',
    borderRadius: 12,
} as const;

/**
 * Given as `onUpdate`, keeps every value of a motion element animated from script, frame by
 * frame. Left to itself motion hands transform and opacity springs to the browser as one
 * animation, sampling the springs to build it before the frame is drawn: a cost a panel's first
 * frame cannot carry.
 */
export const valuesFromScript = () => undefined;

/**
 * For a motion element: a layer of its own while it moves, faded and shifted by the compositor.
 * Otherwise every frame of a spring paints, and walks, all that the element holds again.
 * `moves` says whether its animations move it at all, `movesFirst` whether it moves from its
 * first frame (an element drawn without an entrance does not).
 */
export function useLayerWhileMoving(moves: boolean, movesFirst = moves) {
    const [moving, setMoving] = useState(movesFirst);
    return {
        onAnimationStart: () => setMoving(moves),
        onAnimationComplete: () => setMoving(false),
        willChange: moving ? 'transform, opacity' : undefined,
    };
}
