import { useState } from 'react';
import {
    ChoiceChips,
    DecimalField,
    initialText,
    SecondaryButton,
    SelectField,
    ToolFrame,
    ToolNote,
    ToolRow,
    type ToolProps,
} from '../../kit';
import {
    chooseCategory,
    findCategory,
    STORAGE_HINT,
    swapUnits,
    UNIT_CATEGORIES,
    UNIT_CONVERT_DEFAULTS,
    unitResultText,
    type UnitConvertState,
} from './unitConvert';

export default function UnitConvert({ initialInput }: ToolProps) {
    const [state, setState] = useState<UnitConvertState>(() => ({
        ...UNIT_CONVERT_DEFAULTS,
        value: initialText(initialInput, UNIT_CONVERT_DEFAULTS.value),
    }));
    const category = findCategory(state.category);
    const units = category.units.map((unit) => ({ value: unit.id, label: unit.label }));
    return (
        <ToolFrame scroll>
            <ChoiceChips
                label="类别"
                value={state.category}
                options={UNIT_CATEGORIES.map((c) => ({ value: c.id, label: c.label }))}
                onChange={(id) => setState((current) => chooseCategory(current, id))}
            />
            {state.category === 'storage' && <ToolNote>{STORAGE_HINT}</ToolNote>}
            <DecimalField
                label="数值"
                value={state.value}
                onChange={(value) => setState((current) => ({ ...current, value }))}
            />
            <div className="grid grid-cols-2 gap-2">
                <SelectField
                    label="从"
                    value={state.from}
                    options={units}
                    onChange={(from) => setState((current) => ({ ...current, from }))}
                />
                <SelectField
                    label="到"
                    value={state.to}
                    options={units}
                    onChange={(to) => setState((current) => ({ ...current, to }))}
                />
            </div>
            <div aria-label="换算结果" data-tool-result="" className="zemlo-field font-zemlo-mono text-lg">
                {unitResultText(state.category, state.value, state.from, state.to)}
            </div>
            <ToolRow>
                <SecondaryButton onClick={() => setState(swapUnits)}>交换单位</SecondaryButton>
            </ToolRow>
        </ToolFrame>
    );
}
