import { useState } from 'react';
import {
    PrimaryButton,
    SecondaryButton,
    SelectField,
    TextField,
    ToolFrame,
    ToolRow,
    type ToolProps,
} from '../kit';
import { describeMomentGap, utcToday, zoneClock, ZONES } from './dateTimezone';
import { useNow } from './useNow';

const ZONE_CHOICES = ZONES.map((zone) => ({ value: zone, label: zone }));

// The panel only hands over text the date parser accepts; anything else is ignored here too.
const startFrom = (initialInput: string | undefined) =>
    initialInput && !Number.isNaN(Date.parse(initialInput.trim())) ? initialInput.trim() : utcToday(Date.now());

export default function DateTimezone({ initialInput }: ToolProps) {
    const now = useNow();
    const [start, setStart] = useState(() => startFrom(initialInput));
    const [end, setEnd] = useState(() => utcToday(Date.now()));
    const [gap, setGap] = useState('');
    const [zone, setZone] = useState<string>('Asia/Shanghai');
    const others = ZONES.filter((z) => z !== zone).slice(0, 4);

    return (
        <ToolFrame scroll>
            <section aria-label="日期差" className="flex flex-col gap-2">
                <h3 className="m-0 text-zemlo-t3 font-semibold">日期差</h3>
                <ToolRow className="flex-nowrap">
                    <TextField label="起点" value={start} onChange={setStart} mono />
                    <TextField label="终点" value={end} onChange={setEnd} mono />
                </ToolRow>
                <ToolRow>
                    <PrimaryButton onClick={() => setGap(describeMomentGap(start, end))}>计算差</PrimaryButton>
                    <SecondaryButton
                        onClick={() => {
                            const today = utcToday(Date.now());
                            setStart(today);
                            setEnd(today);
                            setGap('');
                        }}
                    >
                        重置
                    </SecondaryButton>
                </ToolRow>
                {gap !== '' && (
                    <p role="status" className="m-0 font-medium">
                        {gap}
                    </p>
                )}
            </section>
            <section aria-label="当前时刻 · 时区" className="flex flex-col gap-2">
                <h3 className="m-0 text-zemlo-t3 font-semibold">当前时刻 · 时区</h3>
                <SelectField label="时区" value={zone} options={ZONE_CHOICES} onChange={setZone} />
                <p data-zone={zone} className="m-0 font-zemlo-mono text-zemlo-t3 font-semibold">
                    {zoneClock(now, zone)}
                </p>
                <ul className="m-0 flex list-none flex-col gap-1 p-0 text-zemlo-t4">
                    {others.map((other) => (
                        <li key={other} data-zone={other} className="flex justify-between gap-2">
                            <span>{other}</span>
                            <span className="font-zemlo-mono">{zoneClock(now, other)}</span>
                        </li>
                    ))}
                </ul>
            </section>
        </ToolFrame>
    );
}
