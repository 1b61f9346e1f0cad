import { AnimatePresence, motion, useIsPresent, type Variants } from 'motion/react';
import { Suspense, useCallback, useEffect, useId, useRef, useState, type ReactNode } from 'react';
import { focusFirstField } from '../../core/focus/focus';
import { Loaded, preloadable, preloadWhenIdle, useRehearsing } from '../../core/loadable';
import { useUiStore } from '../../core/stores/uiStore';
import { panelColorStyle, usePanelColor } from '../../core/theme/usePanelColor';
import { LoadingState, PANEL_SPRING, PanelFrame, TAP_FEEDBACK, useLayerWhileMoving, valuesFromScript } from '../panel';
import { MemoList } from './MemoList';
import { isNotebookTab, notebookTabs, tabIndex, type NotebookTabId } from './tabs';
import { useTabKeys, useTabSwipe } from './useTabKeys';

export const TAB_FOCUS_DELAY_MS = 80;

// The calendar brings the holiday table and the lunar library; the notebook opens without
// them and fetches them once it is on screen, if the bar has not loaded them ahead already.
export const CalendarTab = preloadable(() => import('./CalendarTab'));

const BINDER = 'repeating-linear-gradient(180deg, rgb(0 0 0 / 18%) 0 2px, transparent 2px 10px)';
const SLIDE_PX = 24;

const slide: Variants = {
    enter: (direction: number) => ({ x: direction < 0 ? -SLIDE_PX : SLIDE_PX, opacity: 0 }),
    shown: { x: 0, opacity: 1 },
    exit: (direction: number) => ({ x: direction < 0 ? SLIDE_PX : -SLIDE_PX, opacity: 0 }),
};

/** Focuses the first field of the content beside it, shortly after that content came in. The
 * tab that leaves is still on screen then, with a field of its own. */
function FocusFirstField() {
    const present = useIsPresent();
    const rehearsing = useRehearsing();
    const anchor = useRef<HTMLSpanElement>(null);
    useEffect(() => {
        if (!present || rehearsing) return undefined;
        const timer = window.setTimeout(
            () => focusFirstField(anchor.current?.parentElement ?? undefined),
            TAB_FOCUS_DELAY_MS,
        );
        return () => window.clearTimeout(timer);
    }, [present, rehearsing]);
    return <span ref={anchor} hidden />;
}

interface TabSlideProps {
    direction: number;
    /** Whether it comes in by sliding: the notebook's first tab is drawn in place. */
    entering: boolean;
    children: ReactNode;
}

/** One tab's content as it slides in or away, a layer of its own while it moves. The tab that
 * leaves is taken out of the flow where it stood (the tab panel's padding), so the new one comes
 * in at the top: the page's style policy refuses the style sheet the motion library would add
 * for that. */
function TabSlide({ direction, entering, children }: TabSlideProps) {
    const layer = useLayerWhileMoving(true, entering);
    const present = useIsPresent();
    return (
        <motion.div
            className={present ? undefined : 'absolute inset-x-3 top-3'}
            custom={direction}
            variants={slide}
            initial="enter"
            animate="shown"
            exit="exit"
            transition={PANEL_SPRING}
            onUpdate={valuesFromScript}
            onAnimationStart={layer.onAnimationStart}
            onAnimationComplete={layer.onAnimationComplete}
            style={{ willChange: layer.willChange }}
        >
            {children}
        </motion.div>
    );
}

/** One tab's content. The calendar's field exists only once its code has loaded, so its
 * focus timer starts inside the same suspense boundary. */
function TabContent({ tab, onGoTodo }: { tab: NotebookTabId; onGoTodo(): void }) {
    if (tab === 'calendar') {
        return (
            <Loaded code={CalendarTab} fallback={<LoadingState />}>
                <Suspense fallback={<LoadingState />}>
                    <CalendarTab onGoTodo={onGoTodo} />
                    <FocusFirstField />
                </Suspense>
            </Loaded>
        );
    }
    return (
        <>
            <MemoList kind={tab} />
            <FocusFirstField />
        </>
    );
}

/** The notebook: todos, notes and the calendar on three tabs. */
export default function NotebookPanel() {
    const color = usePanelColor('memo');
    // `shown` counts the changes: a tab that comes back while it still slides away comes in
    // afresh from its side.
    const [view, setView] = useState<{ tab: NotebookTabId; direction: number; shown: number }>({
        tab: 'todo',
        direction: 0,
        shown: 0,
    });
    // The tab as of the last change, also before the next render.
    const current = useRef<NotebookTabId>('todo');
    const frame = useRef<HTMLElement | null>(null);
    const baseId = useId();
    const rehearsing = useRehearsing();

    const show = useCallback((tab: NotebookTabId, direction?: number) => {
        const from = current.current;
        if (tab === from) return;
        current.current = tab;
        setView((was) => ({
            tab,
            direction: direction ?? (tabIndex(tab) >= tabIndex(from) ? 1 : -1),
            shown: was.shown + 1,
        }));
    }, []);
    const currentTab = useCallback(() => current.current, []);
    const goTodo = useCallback(() => show('todo'), [show]);

    // Other parts of the page ask for a tab; an id that is no tab here is dropped. The request
    // is followed outside rendering: the bar asks for the todos as it opens the notebook, and
    // clearing that request must not draw the whole notebook again before its first frame.
    useEffect(() => {
        if (rehearsing) return undefined;
        const take = (request: string | null) => {
            if (request === null) return;
            if (isNotebookTab(request)) show(request, 1);
            useUiStore.getState().setMemoTabRequest(null);
        };
        take(useUiStore.getState().memoTabRequest);
        return useUiStore.subscribe((state, before) => {
            if (state.memoTabRequest !== before.memoTabRequest) take(state.memoTabRequest);
        });
    }, [show, rehearsing]);

    useTabKeys(currentTab, show);
    useTabSwipe(
        useCallback(() => frame.current, []),
        currentTab,
        show,
    );
    useEffect(() => preloadWhenIdle([CalendarTab.preload]), []);

    const header = (
        // The binder strip is placed against the whole frame, not the header.
        <div className="pt-3 pr-3 pl-5">
            <span
                aria-hidden="true"
                className="pointer-events-none absolute top-3 bottom-3 left-0 w-2 rounded-r-full opacity-30"
                style={{ background: BINDER }}
            />
            <div
                role="tablist"
                aria-label="笔记本页签"
                className="flex gap-1 overflow-x-auto [scrollbar-width:none] [&::-webkit-scrollbar]:hidden"
            >
                {notebookTabs.map(({ id, label }) => {
                    const selected = id === view.tab;
                    return (
                        <motion.button
                            key={id}
                            id={`${baseId}-${id}`}
                            type="button"
                            role="tab"
                            aria-selected={selected}
                            aria-controls={`${baseId}-panel`}
                            whileTap={TAP_FEEDBACK}
                            onClick={() => show(id)}
                            className="shrink-0 rounded-t-xl border-0 px-4 py-1.5 text-zemlo-t2 font-bold"
                            style={
                                selected
                                    ? {
                                          background: 'rgb(255 255 255 / 88%)',
                                          color: 'var(--color-zemlo-memo-ink)',
                                          boxShadow:
                                              '0 -1px 0 rgb(0 0 0 / 6%), 0 0 0 1px rgb(0 0 0 / 6%)',
                                      }
                                    : {
                                          background: 'rgb(255 255 255 / 45%)',
                                          color: 'var(--color-zemlo-memo-ink-muted)',
                                          boxShadow: '0 0 0 1px rgb(0 0 0 / 5%)',
                                      }
                            }
                        >
                            {label}
                        </motion.button>
                    );
                })}
            </div>
        </div>
    );

    return (
        <PanelFrame
            aria-label="笔记本"
            data-component="MDL-001"
            shellRef={frame}
            header={header}
            style={panelColorStyle(color, {
                borderColor: 'var(--zemlo-border-subtle)',
                boxShadow: 'var(--zemlo-memo-shadow), 0 0 0 1px var(--zemlo-border-subtle)',
                transition: 'background-color 0.2s ease-out',
            })}
        >
            <div className="px-3 pb-3 pl-5">
                <div
                    id={`${baseId}-panel`}
                    role="tabpanel"
                    aria-labelledby={`${baseId}-${view.tab}`}
                    className="relative min-h-[200px] overflow-hidden rounded-zemlo-md border border-(--color-zemlo-memo-hairline) p-3"
                    style={{
                        background: 'rgb(255 255 255 / 72%)',
                        boxShadow: 'inset 0 1px 0 rgb(255 255 255 / 70%)',
                    }}
                >
                    {/* The new tab comes in at once while the old one slides away. */}
                    <AnimatePresence initial={false} custom={view.direction}>
                        <TabSlide
                            key={`${view.tab}-${view.shown}`}
                            direction={view.direction}
                            entering={view.shown > 0}
                        >
                            <TabContent tab={view.tab} onGoTodo={goTodo} />
                        </TabSlide>
                    </AnimatePresence>
                </div>
            </div>
        </PanelFrame>
    );
}
