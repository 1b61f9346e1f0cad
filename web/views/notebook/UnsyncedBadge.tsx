import { isPendingRecord, useWorkStore } from '../../core/work/workStore';

/** The mark of a memo or reminder the cloud does not have yet. */
export function UnsyncedBadge({ show }: { show: boolean }) {
    if (!show) return null;
    return (
        <span className="ml-1.5 text-zemlo-t5 font-normal text-(--color-zemlo-memo-ink-muted)">
            ·待同步
        </span>
    );
}

/** Whether a record still waits for the cloud: a temporary id or a queued operation. */
export function usePendingIds(): (id: string) => boolean {
    const outbox = useWorkStore((state) => state.outbox);
    return (id) => isPendingRecord({ outbox }, id);
}
