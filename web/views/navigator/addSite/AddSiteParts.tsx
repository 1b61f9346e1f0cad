import { Check } from 'lucide-react';
import type { ReactNode } from 'react';
import type { CheckWebsiteResult } from '../../../core/commands/websiteTypes';
import type { AddOutcome } from './useAddSiteForm';

export function Field({ label, children }: { label: string; children: ReactNode }) {
    return (
        <label className="flex flex-col gap-1">
            <span className="text-zemlo-t4 font-medium text-(--color-zemlo-memo-ink-muted)">
                {label}
            </span>
            {children}
        </label>
    );
}

export function CheckNote({ check, onOpen }: { check: CheckWebsiteResult; onOpen(url: string): void }) {
    if (check.exact) {
        const { exact } = check;
        return (
            <div className="zemlo-empty flex items-center gap-3">
                <div className="min-w-0 flex-1">
                    <p className="m-0 text-zemlo-t4 font-semibold">站内已收录：{exact.name}</p>
                    <p className="m-0 truncate text-zemlo-t5 text-(--color-zemlo-memo-ink-muted)">
                        {exact.description || exact.url}
                    </p>
                </div>
                <button
                    type="button"
                    className="zemlo-btn zemlo-btn-primary shrink-0"
                    onClick={() => onOpen(exact.url)}
                >
                    打开
                </button>
            </div>
        );
    }
    if (check.ownPending) {
        return (
            <p className="m-0 text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">
                你已提交「{check.ownPending.name}」，正在审核中，可先存到我的站点。
            </p>
        );
    }
    if (check.similar.length > 0) {
        return (
            <p className="m-0 text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">
                站内相似：
                {check.similar
                    .slice(0, 3)
                    .map((item) => item.name)
                    .join('、')}
            </p>
        );
    }
    return null;
}

export function OutcomeView({
    outcome,
    onClose,
    onOpenMySites,
}: {
    outcome: AddOutcome;
    onClose(): void;
    onOpenMySites?(): void;
}) {
    const local = outcome.kind === 'local';
    const heading = local
        ? outcome.duplicate
            ? '已在「我的站点」中'
            : '已加入我的站点'
        : '已提交，等待审核';
    const line = local
        ? `「${outcome.name}」已保存，登录后跨设备同步`
        : `「${outcome.name}」审核通过后会出现在公开站点库`;
    return (
        <div className="flex flex-col items-center gap-2 py-4 text-center">
            <span className="flex size-12 items-center justify-center rounded-full bg-(--zemlo-primary) text-(--zemlo-on-primary)">
                <Check size={24} strokeWidth={2.5} aria-hidden="true" />
            </span>
            <h2 className="m-0 text-zemlo-t1 font-semibold">{heading}</h2>
            <p className="m-0 text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">{line}</p>
            <div className="mt-2 flex gap-2">
                {local && (
                    <button
                        type="button"
                        className="zemlo-btn zemlo-btn-primary"
                        onClick={() => {
                            onOpenMySites?.();
                            onClose();
                        }}
                    >
                        查看我的站点
                    </button>
                )}
                <button type="button" className="zemlo-btn zemlo-btn-muted" onClick={onClose}>
                    关闭
                </button>
            </div>
        </div>
    );
}
