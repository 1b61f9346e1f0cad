import { AnimatePresence, motion } from 'motion/react';
import { memo } from 'react';
import type { WebsiteCategoryItem } from '../../core/commands/types';
import { EmptyState } from '../panel/EmptyState';
import { LoadingState } from '../panel/LoadingState';
import { PANEL_SPRING } from '../panel/motion';
import type { NavFunction, SiteGroup } from './categoryTree';
import { ErrorLine, SiteGrid, type SiteGridProps } from './SiteGrid';

interface Props extends Omit<SiteGridProps, 'sites'> {
    functions: readonly NavFunction[];
    selectedFunction: NavFunction | null;
    selectedDirection: WebsiteCategoryItem | null;
    groups: readonly SiteGroup[];
    loading: boolean;
    error: string | null;
    onSelectFunction(id: string): void;
    onSelectDirection(id: string): void;
}

// New column content slides in from the right once the old has left to the left.
const column = {
    initial: { x: 24, opacity: 0 },
    animate: { x: 0, opacity: 1 },
    exit: { x: -16, opacity: 0 },
    transition: PANEL_SPRING,
} as const;

const columnHeading =
    'm-0 px-2 pb-1.5 text-zemlo-t5 font-medium text-(--color-zemlo-memo-ink-muted)';

// Drawn again only when what it shows changes, not for the panel's other state.
export const CategoryView = memo(function CategoryView({
    functions,
    selectedFunction,
    selectedDirection,
    groups,
    loading,
    error,
    onSelectFunction,
    onSelectDirection,
    ...grid
}: Props) {
    const directions = selectedFunction?.directions ?? [];
    return (
        <div className="flex min-h-full gap-3 px-4 pb-4">
            <nav aria-label="职能" className="w-32 shrink-0">
                <h3 className={columnHeading}>职能</h3>
                <ul className="m-0 flex list-none flex-col gap-0.5 p-0">
                    {functions.map(({ node }) => {
                        const selected = node.id === selectedFunction?.node.id;
                        return (
                            <li key={node.id}>
                                <button
                                    type="button"
                                    aria-current={selected ? 'true' : undefined}
                                    onClick={() => onSelectFunction(node.id)}
                                    className={`w-full truncate rounded-zemlo-md border-0 px-2 py-1.5 text-left text-zemlo-t2 ${
                                        selected
                                            ? 'bg-[color-mix(in_srgb,var(--zemlo-primary)_16%,transparent)] font-semibold text-(--zemlo-primary)'
                                            : 'bg-transparent text-inherit hover:bg-[#0000000a]'
                                    }`}
                                >
                                    {node.name}
                                </button>
                            </li>
                        );
                    })}
                </ul>
            </nav>
            <nav aria-label="方向" className="w-40 shrink-0 overflow-hidden">
                <h3 className={columnHeading}>方向</h3>
                <AnimatePresence mode="wait" initial={false}>
                    <motion.ul
                        key={selectedFunction?.node.id ?? 'none'}
                        {...column}
                        className="m-0 flex list-none flex-col gap-0.5 p-0"
                    >
                        {directions.map((node) => {
                            const selected = node.id === selectedDirection?.id;
                            return (
                                <li key={node.id}>
                                    <button
                                        type="button"
                                        aria-current={selected ? 'true' : undefined}
                                        onClick={() => onSelectDirection(node.id)}
                                        className={`w-full truncate rounded-zemlo-md border-0 px-2 py-1.5 text-left text-zemlo-t2 text-inherit ${
                                            selected
                                                ? 'bg-(--zemlo-memo-input-bg) font-bold'
                                                : 'bg-transparent hover:bg-[#0000000a]'
                                        }`}
                                    >
                                        {node.name}
                                    </button>
                                </li>
                            );
                        })}
                    </motion.ul>
                </AnimatePresence>
            </nav>
            <div className="min-w-0 flex-1 overflow-hidden">
                <AnimatePresence mode="wait" initial={false}>
                    <motion.div
                        key={selectedDirection?.id ?? 'none'}
                        {...column}
                        className="flex flex-col gap-3"
                    >
                        {loading && <LoadingState />}
                        <ErrorLine error={error} />
                        {!loading && error === null && groups.length === 0 && (
                            <EmptyState reason="这个方向还没有网站" />
                        )}
                        {!loading &&
                            groups.map((group) => (
                                <section key={group.id} className="flex flex-col gap-2">
                                    <h3 className="m-0 text-zemlo-t2 font-semibold">
                                        {group.name}
                                    </h3>
                                    <SiteGrid {...grid} sites={group.sites} />
                                </section>
                            ))}
                    </motion.div>
                </AnimatePresence>
            </div>
        </div>
    );
});
