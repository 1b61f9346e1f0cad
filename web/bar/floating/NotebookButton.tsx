import { shownPanel, useUiStore } from '../../core/stores/uiStore';
import { recordUsage } from '../../core/usage';
import { countDueTodos } from '../../core/work/dueTodos';
import { useWorkStore } from '../../core/work/workStore';
import { floatBar } from './floatBar';
import { Tooltip } from './Tooltip';

export function badgeText(count: number): string {
    return count > 99 ? '99+' : String(count);
}

/** The product logo: opens the notebook at its todos, with the count of todos due. */
export function NotebookButton() {
    const due = useWorkStore((s) => countDueTodos(s));
    const open = useUiStore((s) => shownPanel(s) === 'memo');

    // The panel first: its window sizing goes out ahead of the other calls of the click.
    const onClick = () => {
        const ui = useUiStore.getState();
        ui.setMemoTabRequest('todo');
        const opening = shownPanel(ui) !== 'memo';
        if (opening) ui.openPanel('memo');
        floatBar();
        if (opening) recordUsage('open_memo');
    };

    return (
        <Tooltip label="正事">
            <button
                type="button"
                aria-label={due > 0 ? `正事，${due} 条待办到期` : '正事'}
                aria-pressed={open}
                onClick={onClick}
                className="zemlo-bar-button relative flex size-9 items-center justify-center rounded-[11px] border-0 bg-transparent p-0"
            >
                <img
                    src="/zemlo-mark-64.png"
                    alt=""
                    draggable={false}
                    className="size-9 rounded-[11px] shadow-[0_1px_3px_#4f46e540]"
                />
                {due > 0 && (
                    <span
                        data-component="BADGE-DUE"
                        className="absolute -top-1 -right-1.5 flex h-4 min-w-4 items-center justify-center rounded-full bg-[rgb(255,59,48)] px-1 text-[10px] leading-none font-semibold text-white shadow-[0_0_0_1.5px_var(--zemlo-bar-bg)]"
                    >
                        {badgeText(due)}
                    </span>
                )}
            </button>
        </Tooltip>
    );
}
