import { useState } from 'react';
import { TextField, ToolFrame, ToolNote } from '../kit';
import { CRON_SHAPE_HINT, readCron } from './cronText';

export default function Cron() {
    const [expression, setExpression] = useState('0 9 * * 1');
    const reading = readCron(expression, new Date());
    return (
        <ToolFrame>
            <TextField label="Cron 表达式" value={expression} onChange={setExpression} mono />
            {reading ? (
                <div className="flex flex-col gap-1">
                    <p role="status" className="m-0 font-medium">
                        {reading.next}
                    </p>
                    <ul aria-label="字段说明" className="m-0 flex list-none flex-col gap-0.5 p-0 font-zemlo-mono">
                        {reading.lines.map((line, i) => (
                            <li key={i}>{line}</li>
                        ))}
                    </ul>
                </div>
            ) : (
                <ToolNote>{CRON_SHAPE_HINT}</ToolNote>
            )}
        </ToolFrame>
    );
}
