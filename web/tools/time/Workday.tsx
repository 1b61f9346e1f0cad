import { useState } from 'react';
import { localToday } from '../../core/work/dates';
import {
    ChoiceChips,
    DateField,
    ErrorLine,
    initialText,
    SecondaryButton,
    StatusLine,
    Toggle,
    ToolFrame,
    ToolNote,
    ToolRow,
    useCopyStatus,
    type ToolProps,
} from '../kit';
import { checkDay, countRange, RANGE_END, RANGE_START } from './workday';

type Mode = 'day' | 'range';

const MODES = [
    { value: 'day', label: '单日查询' },
    { value: 'range', label: '区间统计' },
] as const;

function DayList({ title, items }: { title: string; items: string[] }) {
    if (items.length === 0) return null;
    return (
        <section aria-label={title} className="flex flex-col gap-0.5">
            <span className="text-zemlo-t4 font-medium text-(--color-zemlo-memo-ink-muted)">{title}</span>
            <ul className="m-0 flex list-none flex-col gap-0.5 p-0 font-zemlo-mono text-zemlo-t4">
                {items.map((item) => (
                    <li key={item}>{item}</li>
                ))}
            </ul>
        </section>
    );
}

export default function Workday({ initialInput }: ToolProps) {
    const [mode, setMode] = useState<Mode>('day');
    const [adjustedCount, setAdjustedCount] = useState(true);
    const [date, setDate] = useState(() => initialText(initialInput?.trim(), localToday()));
    const [start, setStart] = useState(RANGE_START);
    const [end, setEnd] = useState(RANGE_END);
    const { status, copy } = useCopyStatus();

    const day = mode === 'day' ? checkDay(date, adjustedCount) : null;
    const range = mode === 'range' ? countRange(start, end, adjustedCount) : null;
    const result = day ?? range!;

    return (
        <ToolFrame scroll>
            <ToolRow>
                <ChoiceChips<Mode> label="模式" options={MODES} value={mode} onChange={setMode} />
                <Toggle label="调休上班日计入工作日" checked={adjustedCount} onChange={setAdjustedCount} />
            </ToolRow>
            {mode === 'day' ? (
                <DateField label="日期" value={date} onChange={setDate} />
            ) : (
                <ToolRow className="flex-nowrap">
                    <DateField label="起始" value={start} onChange={setStart} />
                    <DateField label="结束" value={end} onChange={setEnd} />
                </ToolRow>
            )}
            <ErrorLine text={result.ok ? '' : result.error} />
            {day?.ok && (
                <div className="flex flex-col gap-1">
                    <p role="status" className="m-0 text-zemlo-t3 font-semibold">
                        {day.headline}
                    </p>
                    {day.holidayName && <p className="m-0">关联：{day.holidayName}</p>}
                    {day.note && <ToolNote>{day.note}</ToolNote>}
                </div>
            )}
            {range?.ok && (
                <div className="flex flex-col gap-2">
                    <p role="status" className="m-0 text-zemlo-t3 font-semibold">
                        {`工作日 ${range.workdays} 天 · 休息日 ${range.restDays} 天`}
                    </p>
                    {range.note && <ToolNote>{range.note}</ToolNote>}
                    <DayList title="法定假日" items={range.holidays.map((h) => `${h.date} ${h.name}`)} />
                    <DayList title="调休上班" items={range.adjusted.map((a) => `${a.date}（${a.related}）`)} />
                </div>
            )}
            {result.ok && (
                <ToolRow>
                    <SecondaryButton onClick={() => void copy(result.copy)}>复制结果</SecondaryButton>
                </ToolRow>
            )}
            <StatusLine text={status} />
        </ToolFrame>
    );
}
