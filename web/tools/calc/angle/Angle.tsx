import { useMemo, useState } from 'react';
import {
    DecimalField,
    initialText,
    SecondaryButton,
    SelectField,
    ToolFrame,
    ToolRow,
    ToolTable,
    type ToolProps,
} from '../../kit';
import { ResultLines } from '../shared/ResultLines';
import { ANGLE_SAMPLE, ANGLE_UNITS, COMMON_ANGLES, convertAngle, type AngleUnit } from './angle';

export default function Angle({ initialInput }: ToolProps) {
    const [value, setValue] = useState(() => initialText(initialInput, ANGLE_SAMPLE.value));
    const [unit, setUnit] = useState<AngleUnit>(ANGLE_SAMPLE.unit);
    const result = useMemo(() => convertAngle(value, unit), [value, unit]);
    return (
        <ToolFrame scroll>
            <div className="grid grid-cols-2 gap-2">
                <DecimalField label="数值" value={value} onChange={setValue} />
                <SelectField
                    label="单位"
                    value={unit}
                    options={ANGLE_UNITS.map((u) => ({ value: u.id, label: u.label }))}
                    onChange={setUnit}
                />
            </div>
            <ToolRow>
                <SecondaryButton
                    onClick={() => {
                        setValue(ANGLE_SAMPLE.value);
                        setUnit(ANGLE_SAMPLE.unit);
                    }}
                >
                    示例
                </SecondaryButton>
            </ToolRow>
            <ResultLines result={result} copyLabel="复制结果" copyText={result.ok ? result.copyText : ''} />
            <ToolTable
                label="常用值"
                columns={['常用值', '弧度']}
                rows={COMMON_ANGLES.map((row) => [`${row.degrees}°`, `${row.radians} rad`])}
            />
        </ToolFrame>
    );
}
