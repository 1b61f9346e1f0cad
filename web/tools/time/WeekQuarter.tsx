import { useState } from 'react';
import { DateField, ToolFrame } from '../kit';
import { describeWeekQuarter } from './calendar';

export default function WeekQuarter() {
    const [date, setDate] = useState('2026-10-16');
    return (
        <ToolFrame>
            <DateField label="日期" value={date} onChange={setDate} />
            <p role="status" className="m-0 text-zemlo-t3 font-semibold">
                {describeWeekQuarter(date)}
            </p>
        </ToolFrame>
    );
}
