import { useState } from 'react';
import { DateField, NumberField, ToolFrame, ToolRow } from '../kit';
import { shiftDate } from './calendar';

export default function DateMath() {
    const [date, setDate] = useState('2026-10-16');
    const [days, setDays] = useState(7);
    return (
        <ToolFrame>
            <ToolRow className="flex-nowrap">
                <DateField label="日期" value={date} onChange={setDate} />
                <NumberField label="加减天数" value={days} onChange={setDays} step={1} />
            </ToolRow>
            <p role="status" className="m-0 font-zemlo-mono text-zemlo-t3 font-semibold">
                {shiftDate(date, days)}
            </p>
        </ToolFrame>
    );
}
