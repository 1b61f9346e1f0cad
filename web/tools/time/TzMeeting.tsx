import { useMemo, useState } from 'react';
import { localToday } from '../../core/work/dates';
import {
    DateField,
    ErrorLine,
    PrimaryButton,
    StatusLine,
    TextField,
    Toggle,
    ToolFrame,
    ToolRow,
    ToolTable,
    useCopyStatus,
} from '../kit';
import { CITIES, DEFAULT_CITIES, planMeeting } from './tzMeeting';

export default function TzMeeting() {
    const [date, setDate] = useState(() => localToday());
    const [time, setTime] = useState('09:00');
    const [workStart, setWorkStart] = useState('09:00');
    const [workEnd, setWorkEnd] = useState('18:00');
    const [cityIds, setCityIds] = useState<string[]>(DEFAULT_CITIES);
    const { status, copy } = useCopyStatus();
    const plan = useMemo(
        () => planMeeting({ date, time, workStart, workEnd, cityIds }),
        [date, time, workStart, workEnd, cityIds],
    );

    const toggleCity = (id: string, on: boolean) =>
        setCityIds((current) => (on ? [...current, id] : current.filter((c) => c !== id)));

    return (
        <ToolFrame scroll>
            <div className="grid grid-cols-4 gap-2">
                <DateField label="基准日期" value={date} onChange={setDate} />
                <TextField label="基准时间（北京）" value={time} onChange={setTime} mono />
                <TextField label="工作开始" value={workStart} onChange={setWorkStart} mono />
                <TextField label="工作结束" value={workEnd} onChange={setWorkEnd} mono />
            </div>
            <div className="flex flex-col gap-1">
                <span className="text-zemlo-t4 text-(--color-zemlo-memo-ink-muted)">城市（多选）</span>
                <ToolRow>
                    {CITIES.map((city) => (
                        <Toggle
                            key={city.id}
                            variant="chip"
                            label={city.label}
                            checked={cityIds.includes(city.id)}
                            onChange={(on) => toggleCity(city.id, on)}
                        />
                    ))}
                </ToolRow>
            </div>
            <ErrorLine text={plan.ok ? '' : plan.error} />
            {plan.ok && (
                <>
                    <ToolTable
                        label="各城市时间"
                        columns={['城市', '本地时间', '相对基准日']}
                        rows={plan.rows.map((row) => [row.label, row.local, row.relative])}
                    />
                    <section aria-label="重合时段" className="flex flex-col gap-1">
                        <p className="m-0 font-medium">{plan.summary.heading}</p>
                        <p className="m-0 font-zemlo-mono text-zemlo-t4 break-words">{plan.summary.items.join('、')}</p>
                    </section>
                    <ToolRow>
                        <PrimaryButton onClick={() => void copy(plan.copy)}>复制会议时间</PrimaryButton>
                    </ToolRow>
                </>
            )}
            <StatusLine text={status} />
        </ToolFrame>
    );
}
