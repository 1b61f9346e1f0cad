import { useMemo, useState } from 'react';
import { initialText, ToolFrame, ToolTable, type ToolProps } from '../../kit';
import { ValueUnitFields } from '../shared/fields';
import { ResultLines } from '../shared/ResultLines';
import { ANGLE_SAMPLE, ANGLE_UNITS, COMMON_ANGLES, convertAngle, type AngleUnit } from './angle';

export default function Angle({ initialInput }: ToolProps) {
    const [value, setValue] = useState(() => initialText(initialInput, ANGLE_SAMPLE.value));
    const [unit, setUnit] = useState<AngleUnit>(ANGLE_SAMPLE.unit);
    const result = useMemo(() => convertAngle(value, unit), [value, unit]);
    return (
        <ToolFrame scroll>
            <ValueUnitFields
                value={value}
                unit={unit}
                units={ANGLE_UNITS.map((u) => ({ value: u.id, label: u.label }))}
                onValue={setValue}
                onUnit={setUnit}
                sample={ANGLE_SAMPLE}
            />
            <ResultLines result={result} copyLabel="复制结果" copyText={result.ok ? result.copyText : ''} />
            <ToolTable
                label="常用值"
                columns={['常用值', '弧度']}
                rows={COMMON_ANGLES.map((row) => [`${row.degrees}°`, `${row.radians} rad`])}
            />
        </ToolFrame>
    );
}
