import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import type { ToolProps } from '../kit/types';

export type ToolComponent = LazyExoticComponent<ComponentType<ToolProps>>;

/**
 * A tool component loaded on first open. `fixed` props are passed on every draw, so one
 * component can serve several slugs (a mode or a title per slug).
 */
export function lazyTool<P extends object = object>(
    load: () => Promise<{ default: ComponentType<ToolProps & P> }>,
    fixed?: P,
): ToolComponent {
    if (fixed === undefined) return lazy(load as () => Promise<{ default: ComponentType<ToolProps> }>);
    return lazy(() =>
        load().then(({ default: Tool }) => ({
            default: (props: ToolProps) => <Tool {...props} {...fixed} />,
        })),
    );
}

/**
 * Slug → component, each loaded only when its tool opens, so the panel's own script holds no
 * tool. A tool joins with one line: `'slug': lazyTool(() => import('../family/Tool')),`.
 * A slug without an entry opens with an empty body.
 */
export const toolComponents: Readonly<Record<string, ToolComponent>> = {
};
