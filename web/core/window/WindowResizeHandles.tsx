import type { PointerEvent } from 'react';
import type { ResizeDirection } from '../shell/window';
import { startResizeDrag } from './windowDrag';

const CORNERS: { corner: ResizeDirection; place: string; cursor: string }[] = [
    { corner: 'NorthWest', place: 'top-0 left-0', cursor: 'cursor-nwse-resize' },
    { corner: 'NorthEast', place: 'top-0 right-0', cursor: 'cursor-nesw-resize' },
    { corner: 'SouthWest', place: 'bottom-0 left-0', cursor: 'cursor-nesw-resize' },
    { corner: 'SouthEast', place: 'bottom-0 right-0', cursor: 'cursor-nwse-resize' },
];

/** Transparent corner grips over their container; the pointer passes through elsewhere. */
export function WindowResizeHandles() {
    const press = (corner: ResizeDirection) => (event: PointerEvent<HTMLButtonElement>) => {
        try {
            event.currentTarget.setPointerCapture(event.pointerId);
        } catch {
            // a synthetic pointer has nothing to capture
        }
        event.preventDefault();
        event.stopPropagation();
        startResizeDrag(corner);
    };
    return (
        <div
            data-component="window-resize-handles"
            className="pointer-events-none absolute inset-0 z-30"
        >
            {CORNERS.map(({ corner, place, cursor }) => (
                <button
                    key={corner}
                    type="button"
                    tabIndex={-1}
                    data-resize-corner={corner}
                    aria-label={`缩放窗口 ${corner}`}
                    onPointerDown={press(corner)}
                    className={`pointer-events-auto absolute size-4 border-0 bg-transparent p-0 ${place} ${cursor}`}
                />
            ))}
        </div>
    );
}
