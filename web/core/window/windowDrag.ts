import { startDragging, startResizeDragging, type ResizeDirection } from '../shell/window';
import { forgetBarPlace } from './windowMode';

/** Moves the window with the mouse from the current press; errors ignored. */
export function startWindowDrag(): void {
    forgetBarPlace();
    startDragging().catch(() => undefined);
}

/** Resizes the window from the given corner or edge with the mouse; errors ignored. */
export function startResizeDrag(direction: ResizeDirection): void {
    startResizeDragging(direction).catch(() => undefined);
}
