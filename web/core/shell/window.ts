import { invokeCommand } from '../invoke';
import { listenShell } from './events';

export const MAIN_WINDOW_LABEL = 'main';

export interface PhysicalPosition {
    x: number;
    y: number;
}

export interface PhysicalSize {
    width: number;
    height: number;
}

export interface Monitor {
    name?: string | null;
    position: PhysicalPosition;
    size: PhysicalSize;
    workArea: { position: PhysicalPosition; size: PhysicalSize };
    scaleFactor: number;
}

export type ResizeDirection =
    | 'East'
    | 'North'
    | 'NorthEast'
    | 'NorthWest'
    | 'South'
    | 'SouthEast'
    | 'SouthWest'
    | 'West';

// Shell window-service commands are named "plugin:window|<command>" and take the label of
// the window they act on; the page only ever acts on its own window.
function windowService<T = unknown>(command: string, args: Record<string, unknown> = {}) {
    return invokeCommand<T>(`plugin:window|${command}`, { label: MAIN_WINDOW_LABEL, ...args });
}

export async function showOwnWindow(): Promise<void> {
    await windowService('show');
}

export async function unminimizeOwnWindow(): Promise<void> {
    await windowService('unminimize');
}

export async function focusOwnWindow(): Promise<void> {
    await windowService('set_focus');
}

/** Sizes and positions below are logical pixels. */
export async function setWindowSize(width: number, height: number): Promise<void> {
    await windowService('set_size', { width, height });
}

export async function setWindowPosition(x: number, y: number): Promise<void> {
    await windowService('set_position', { x, y });
}

/** Only the window's top-left `area` shows and takes input; null shows the whole window. */
export async function setWindowShownArea(area: PhysicalSize | null): Promise<void> {
    await windowService('set_shown_area', area ? { width: area.width, height: area.height } : {});
}

/** Null removes the limit. */
export async function setWindowMinSize(size: PhysicalSize | null): Promise<void> {
    await windowService('set_min_size', size ? { width: size.width, height: size.height } : {});
}

/** Null removes the limit. */
export async function setWindowMaxSize(size: PhysicalSize | null): Promise<void> {
    await windowService('set_max_size', size ? { width: size.width, height: size.height } : {});
}

export async function setWindowResizable(value: boolean): Promise<void> {
    await windowService('set_resizable', { value });
}

export function windowScaleFactor(): Promise<number> {
    return windowService<number>('scale_factor');
}

/** Physical pixels. */
export function windowOuterPosition(): Promise<PhysicalPosition> {
    return windowService<PhysicalPosition>('outer_position');
}

/** Physical pixels. */
export function windowOuterSize(): Promise<PhysicalSize> {
    return windowService<PhysicalSize>('outer_size');
}

export function currentMonitor(): Promise<Monitor | null> {
    return windowService<Monitor | null>('current_monitor');
}

export async function startDragging(): Promise<void> {
    await windowService('start_dragging');
}

export async function startResizeDragging(direction: ResizeDirection): Promise<void> {
    await windowService('start_resize_dragging', { value: direction });
}

/** Resize events of the window, in physical pixels. */
export function onWindowResized(handler: (size: PhysicalSize) => void): () => void {
    return listenShell<PhysicalSize | null>('window:resized', (payload) => {
        if (payload && typeof payload.width === 'number' && typeof payload.height === 'number') {
            handler(payload);
        }
    });
}

export function onWindowFocusChanged(handler: (focused: boolean) => void): () => void {
    const stopFocus = listenShell('window:focus', () => handler(true));
    const stopBlur = listenShell('window:blur', () => handler(false));
    return () => {
        stopFocus();
        stopBlur();
    };
}
