import type { CheckWebsiteResult, WebsiteSearchItem } from '../../core/commands/websiteTypes';
import { EmptyState } from '../panel/EmptyState';
import { LoadingState } from '../panel/LoadingState';
import type { AddAction } from './addSite/prefillHolder';
import { ErrorLine, SiteGrid, type SiteGridProps } from './SiteGrid';

interface Props extends Omit<SiteGridProps, 'sites'> {
    query: string;
    sites: readonly WebsiteSearchItem[];
    loading: boolean;
    error: string | null;
    check: CheckWebsiteResult | null;
    onOpenExact(): void;
    onAdd(text: string, action: AddAction): void;
}

function NotFound({
    query,
    check,
    onOpenExact,
    onAdd,
}: Pick<Props, 'query' | 'check' | 'onOpenExact' | 'onAdd'>) {
    if (check?.exact) {
        return (
            <EmptyState
                reason={`站内已收录：${check.exact.name}`}
                actionLabel="打开"
                onAction={onOpenExact}
            />
        );
    }
    if (check?.ownPending) {
        return (
            <EmptyState
                reason={`你已提交「${check.ownPending.name}」，审核中`}
                actionLabel="添加到我的站点"
                onAction={() => onAdd(query, 'local')}
            />
        );
    }
    return (
        <EmptyState reason="没找到这个站">
            <p className="m-0 mt-1 text-zemlo-t5 text-(--color-zemlo-memo-ink-muted)">
                可以存到我的站点，或提交收录（需审核）
            </p>
            <div className="mt-2.5 flex gap-2">
                <button
                    type="button"
                    className="zemlo-btn zemlo-btn-primary"
                    onClick={() => onAdd(query, 'local')}
                >
                    添加到我的站点
                </button>
                <button
                    type="button"
                    className="zemlo-btn zemlo-btn-ghost"
                    onClick={() => onAdd(query, 'cloud')}
                >
                    提交收录
                </button>
            </div>
        </EmptyState>
    );
}

export function SearchResults({
    query,
    loading,
    error,
    check,
    onOpenExact,
    onAdd,
    ...grid
}: Props) {
    const exact = check?.exact ?? null;
    return (
        <div className="flex flex-col gap-2.5 px-4 pt-1 pb-4">
            {loading && <LoadingState />}
            <ErrorLine error={error} />
            {exact !== null && grid.sites.length > 0 && !loading && (
                <div className="zemlo-empty flex items-center gap-2 py-2">
                    <span className="min-w-0 flex-1 truncate text-zemlo-t4">
                        站内已收录：{exact.name}
                    </span>
                    <button
                        type="button"
                        className="zemlo-btn zemlo-btn-primary shrink-0"
                        onClick={onOpenExact}
                    >
                        打开
                    </button>
                </div>
            )}
            {!loading &&
                (grid.sites.length === 0 ? (
                    <NotFound query={query} check={check} onOpenExact={onOpenExact} onAdd={onAdd} />
                ) : (
                    <SiteGrid {...grid} />
                ))}
        </div>
    );
}
