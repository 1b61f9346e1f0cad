import { useState } from 'react';
import type { HolidayOverview, HolidayRun } from '../dates';
import { CalendarSection } from './CalendarSection';
import { monthDay } from './countdownStatus';

const MUTED = 'text-(--color-zemlo-memo-ink-muted)';
const SHOWN_TRANSFERS = 3;

const span = (run: HolidayRun) => `${monthDay(run.start)}–${monthDay(run.end)}`;

export function HolidayCard({ overview }: { overview: HolidayOverview }) {
    const [showRest, setShowRest] = useState(false);
    if (!overview.scheduleOfficial) {
        return (
            <CalendarSection title="节假日">
                <p className={`m-0 text-zemlo-t4 ${MUTED}`}>{overview.scheduleNote}</p>
            </CalendarSection>
        );
    }
    const next = overview.nextHoliday;
    const transfers = overview.upcomingTransfers.slice(0, SHOWN_TRANSFERS);
    return (
        <CalendarSection title="节假日">
            <div className="flex flex-col gap-1 text-zemlo-t4 text-(--color-zemlo-memo-ink)">
                {overview.todayLabel !== null && <p className="m-0">今天 {overview.todayLabel}</p>}
                {next !== null ? (
                    <p className="m-0">
                        下一假 {next.name}
                        {overview.daysUntilNext === 0 ? '（进行中）' : ` · 还有 ${overview.daysUntilNext} 天`}
                        <span className={MUTED}> {span(next)}</span>
                    </p>
                ) : (
                    <p className="m-0">今年余下暂无法定假</p>
                )}
                {transfers.length > 0 && (
                    <p className="m-0">
                        近期补班{' '}
                        {transfers
                            .map((day) => `${monthDay(day.date)}（${day.relatedHoliday}）`)
                            .join('、')}
                    </p>
                )}
                {overview.remainingHolidays.length > 0 && (
                    <>
                        <button
                            type="button"
                            aria-expanded={showRest}
                            onClick={() => setShowRest((was) => !was)}
                            className="self-start border-0 bg-transparent p-0 text-zemlo-t4 text-(--zemlo-primary)"
                        >
                            {showRest ? '收起今年余假' : '今年余假'}
                        </button>
                        {showRest && (
                            <ul className="m-0 flex list-none flex-col gap-0.5 p-0">
                                {overview.remainingHolidays.map((run) => (
                                    <li key={run.start}>
                                        {run.name} <span className={MUTED}>{span(run)}</span>
                                    </li>
                                ))}
                            </ul>
                        )}
                    </>
                )}
            </div>
        </CalendarSection>
    );
}
