import { invokeWindowFloat } from '../../core/commands/windowFloat';

/** Keeps the bar raised while a panel opens; the answer does not matter. */
export function floatBar(): void {
    invokeWindowFloat().catch(() => undefined);
}
