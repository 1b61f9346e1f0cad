import { useMemo, useState } from 'react';
import {
    ChoiceChips,
    CopyButton,
    ErrorLine,
    initialText,
    StatusLine,
    ToolFrame,
    ToolNote,
    ToolTable,
    useCopyStatus,
    type ToolProps,
} from '../../kit';
import { ValueUnitFields } from '../shared/fields';
import { computeDataSize, DATA_SIZE_BASES, DATA_SIZE_NOTE, type DataSizeBase } from './dataSize';

export default function DataSize({ initialInput }: ToolProps) {
    const [base, setBase] = useState<DataSizeBase>('iec');
    const [value, setValue] = useState(() => initialText(initialInput, '1'));
    const [unit, setUnit] = useState('GiB');
    const { status, copy } = useCopyStatus();
    const result = useMemo(() => computeDataSize(value, unit, base), [value, unit, base]);
    const baseInfo = DATA_SIZE_BASES.find((b) => b.id === base)!;
    return (
        <ToolFrame scroll>
            <ChoiceChips
                label="口径"
                value={base}
                options={DATA_SIZE_BASES.map((b) => ({ value: b.id, label: b.label }))}
                onChange={(next) => {
                    setBase(next);
                    setUnit(DATA_SIZE_BASES.find((b) => b.id === next)!.defaultUnit);
                }}
            />
            <ValueUnitFields
                value={value}
                unit={unit}
                units={baseInfo.units.map((u) => ({ value: u.id, label: u.id }))}
                onValue={setValue}
                onUnit={setUnit}
            />
            <ErrorLine text={result.ok ? '' : result.error} />
            {result.ok && (
                <>
                    {result.warning && <p className="m-0 text-zemlo-t4 text-zemlo-error">{result.warning}</p>}
                    <ToolNote>{result.scaleLine}</ToolNote>
                    {result.tables.map((table) => (
                        <ToolTable
                            key={table.title}
                            label={table.title}
                            columns={[table.title, '']}
                            rows={table.rows.map((row) => [row, <CopyButton key={row} text={row} onCopy={copy} />])}
                        />
                    ))}
                </>
            )}
            <StatusLine text={status} />
            <ToolNote>{DATA_SIZE_NOTE}</ToolNote>
        </ToolFrame>
    );
}
