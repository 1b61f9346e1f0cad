import { useCallback, useRef, useState, type PointerEvent } from 'react';
import { panelColorStyle, usePanelColor } from '../../core/theme/usePanelColor';
import { startResizeDrag } from '../../core/window/windowDrag';
import { PanelFrame } from '../panel/PanelFrame';
import { ArticleReader } from './ArticleReader';
import { mastheadDate } from './articleText';
import type { NewspaperArticle } from './edition';
import { EditionList } from './EditionList';
import { useEdition, type EditionState } from './useEdition';

export { preloadEdition } from './useEdition';

function subtitleOf(state: EditionState, editionDate: string): string {
    const base = state.usingMock
        ? `离线快照 · ${editionDate}`
        : state.fromLiveFeed
          ? '最新资讯 · 实时汇编'
          : '今天 · 给创业者看的一张报纸';
    return state.delayed && !state.usingMock ? `${base} · 今日延迟` : base;
}

function footerOf(state: EditionState, editionDate: string): string {
    if (state.usingMock) {
        return `离线快照 · ${editionDate}${state.loadError ? ` · ${state.loadError}` : ''}`;
    }
    return state.fromLiveFeed ? 'Zemlo 日报 · 最新资讯' : 'Zemlo 日报 · 全员同一期';
}

const scrollerIn = (frame: HTMLElement | null) => frame?.querySelector<HTMLElement>('.zemlo-panel-scroll') ?? null;

function SouthGrip() {
    const press = (event: PointerEvent<HTMLDivElement>) => {
        event.preventDefault();
        event.stopPropagation();
        try {
            event.currentTarget.setPointerCapture(event.pointerId);
        } catch {
            // a synthetic pointer has nothing to capture
        }
        startResizeDrag('South');
    };
    return (
        <div
            role="separator"
            aria-label="调整面板高度"
            data-resize-edge="South"
            onPointerDown={press}
            className="absolute right-0 bottom-0 left-0 z-30 h-3 cursor-ns-resize bg-transparent"
        />
    );
}

export default function NewspaperPanel() {
    const color = usePanelColor('news');
    const state = useEdition();
    const [reading, setReading] = useState<NewspaperArticle | null>(null);
    const frame = useRef<HTMLElement>(null);
    const listScroll = useRef(0);

    // Stable, so the list is not drawn again when only the masthead changes.
    const open = useCallback((article: NewspaperArticle) => {
        const box = scrollerIn(frame.current);
        listScroll.current = box?.scrollTop ?? 0;
        setReading(article);
        if (box) box.scrollTop = 0;
    }, []);

    const back = () => {
        setReading(null);
        const top = listScroll.current;
        // The list is laid out again first; restoring earlier lands short of the spot.
        requestAnimationFrame(() =>
            requestAnimationFrame(() => {
                const box = scrollerIn(frame.current);
                if (box) box.scrollTop = top;
            }),
        );
    };

    const { edition } = state;
    let body;
    if (edition === null) {
        body = (
            <p className="m-0 px-4 py-10 text-center text-zemlo-b1 text-(--color-zemlo-news-muted)">
                {state.loading ? '正在摊开今日报纸…' : (state.loadError ?? '暂无报纸')}
            </p>
        );
    } else if (reading !== null) {
        body = <ArticleReader key={reading.id} article={reading} onBack={back} />;
    } else {
        body = (
            <>
                <header className="mx-4 flex items-end justify-between gap-3 border-b-2 border-(--color-zemlo-news-ink) pt-4 pb-2">
                    <div className="min-w-0">
                        <h2 className="m-0 font-zemlo-serif text-zemlo-24 leading-tight font-bold">Zemlo 日报</h2>
                        <p className="m-0 mt-1 truncate text-zemlo-t5 text-(--color-zemlo-news-muted)">
                            {subtitleOf(state, edition.editionDate)}
                        </p>
                    </div>
                    <div className="flex shrink-0 flex-col items-end gap-1">
                        <span className="text-zemlo-t4 font-medium">{mastheadDate(edition.editionDate)}</span>
                        <button
                            type="button"
                            aria-label="刷新报纸"
                            disabled={state.refreshing}
                            onClick={state.reload}
                            className="zemlo-btn zemlo-btn-ghost px-2 py-0.5 text-zemlo-t5"
                        >
                            {state.refreshing ? '刷新中…' : '刷新'}
                        </button>
                    </div>
                </header>
                <div className="pt-3">
                    <EditionList edition={edition} onOpen={open} />
                </div>
                <footer className="mx-4 mt-4 mb-5 border-t border-(--color-zemlo-news-rule) pt-2 text-center text-zemlo-t5 text-(--color-zemlo-news-subtle)">
                    {footerOf(state, edition.editionDate)}
                </footer>
            </>
        );
    }

    return (
        <PanelFrame
            aria-label="Zemlo 日报"
            data-component="newspaper"
            className="zemlo-news-surface"
            shellRef={frame}
            showResizeHandles={false}
            footer={
                <div className="relative h-0">
                    <SouthGrip />
                </div>
            }
            style={panelColorStyle(color, { color: 'var(--color-zemlo-news-ink)' })}
        >
            {body}
        </PanelFrame>
    );
}
