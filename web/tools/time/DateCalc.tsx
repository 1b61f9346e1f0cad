import { useState } from 'react';
import { DateField, ToolFrame, ToolRow } from '../kit';
import { describeDateGap } from './calendar';

export default function DateCalc() {
    const [start, setStart] = useState('2026-01-01');
    const [end, setEnd] = useState('2026-10-16');
    return (
        <ToolFrame>
            <ToolRow className="flex-nowrap">
                <DateField label="开始日期" value={start} onChange={setStart} />
                <DateField label="结束日期" value={end} onChange={setEnd} />
            </ToolRow>
            <p role="status" className="m-0 text-zemlo-t3 font-semibold">
                {describeDateGap(start, end)}
            </p>
        </ToolFrame>
    );
}
