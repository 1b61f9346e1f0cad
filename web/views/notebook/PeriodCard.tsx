import { CalendarSection } from './CalendarSection';
import type { PeriodInfo } from './period';

export function PeriodCard({ period }: { period: PeriodInfo }) {
    const filled = Math.min(100, Math.round(period.quarterProgress * 100));
    return (
        <CalendarSection title="本周 / 本季" collapsible defaultOpen={false}>
            <p className="m-0 text-zemlo-t3 text-(--color-zemlo-memo-ink)">
                ISO 第 {period.isoWeek} 周
                <span className="text-(--color-zemlo-memo-ink-muted)"> （{period.isoYear}）</span>
            </p>
            <p className="m-0 mt-1 text-zemlo-t3 text-(--color-zemlo-memo-ink)">
                第 {period.quarter} 季度 · 已过 {period.dayOfQuarter} / {period.daysInQuarter} 天
            </p>
            <div
                role="progressbar"
                aria-label="本季进度"
                aria-valuenow={filled}
                aria-valuemin={0}
                aria-valuemax={100}
                className="mt-1.5 h-1.5 overflow-hidden rounded-full bg-(--zemlo-memo-input-bg)"
            >
                <div className="h-full rounded-full bg-(--zemlo-primary)" style={{ width: `${filled}%` }} />
            </div>
        </CalendarSection>
    );
}
