import type { LunarDayInfo } from '../dates';
import { CalendarSection } from './CalendarSection';
import { monthDay } from './countdownStatus';

interface Props {
    lunar: LunarDayInfo;
    search: string;
    onSearch(text: string): void;
}

function solarTermLine(lunar: LunarDayInfo): string | null {
    if (lunar.jieQi !== null) return `节气 ${lunar.jieQi}`;
    if (lunar.nextJieQi !== null && lunar.nextJieQiDate !== null) {
        return `下一节气 ${lunar.nextJieQi}（${monthDay(lunar.nextJieQiDate)}）`;
    }
    return null;
}

export function TodayCard({ lunar, search, onSearch }: Props) {
    const term = solarTermLine(lunar);
    return (
        <CalendarSection title="今天">
            <p className="m-0 flex items-baseline gap-2">
                <span className="text-zemlo-24 font-bold text-(--color-zemlo-memo-ink)">{lunar.solarDate}</span>
                <span className="text-zemlo-t3 text-(--color-zemlo-memo-ink-muted)">{lunar.weekdayText}</span>
            </p>
            <p className="m-0 mt-1 text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">农历 {lunar.lunarText}</p>
            {term !== null && (
                <p className="m-0 text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">{term}</p>
            )}
            <input
                type="search"
                data-zemlo-first-field=""
                value={search}
                onChange={(event) => onSearch(event.currentTarget.value)}
                placeholder="查找提醒或待办"
                aria-label="查找提醒或待办"
                autoComplete="off"
                spellCheck={false}
                className="zemlo-field mt-2 w-full"
            />
        </CalendarSection>
    );
}
