import { useMemo, useState } from 'react';
import {
    ChoiceChips,
    DecimalField,
    initialText,
    SelectField,
    Toggle,
    ToolFrame,
    ToolNote,
    ToolRow,
    ToolTable,
    type ToolProps,
} from '../../kit';
import { formatZhMoney } from '../../kit/numbers';
import { ResultLines } from '../../calc/shared/ResultLines';
import {
    computeSaving,
    SAVING_DEFAULTS,
    SAVING_MODES,
    SAVING_NOTE,
    SCHEDULE_CUT_NOTE,
    savingSchedule,
    TERM_UNITS,
    type SavingInput,
} from './saving';

export default function Saving({ initialInput }: ToolProps) {
    const [input, setInput] = useState<SavingInput>(() => ({
        ...SAVING_DEFAULTS,
        principal: initialText(initialInput, SAVING_DEFAULTS.principal),
    }));
    const [showSchedule, setShowSchedule] = useState(false);
    const result = useMemo(() => computeSaving(input), [input]);
    const schedule = useMemo(() => (showSchedule ? savingSchedule(input) : { rows: [], total: 0 }), [input, showSchedule]);
    const set = <K extends keyof SavingInput>(key: K, value: SavingInput[K]) =>
        setInput((current) => ({ ...current, [key]: value }));
    return (
        <ToolFrame scroll>
            <div className="grid grid-cols-2 gap-2">
                <DecimalField label="本金（元）" value={input.principal} onChange={(v) => set('principal', v)} />
                <DecimalField label="年利率（%）" value={input.rate} onChange={(v) => set('rate', v)} />
                <DecimalField label="期限" value={input.term} onChange={(v) => set('term', v)} />
                <SelectField
                    label="期限单位"
                    value={input.unit}
                    options={TERM_UNITS.map((u) => ({ value: u.id, label: u.label }))}
                    onChange={(v) => set('unit', v)}
                />
                <DecimalField label="利息税率（%）" value={input.tax} onChange={(v) => set('tax', v)} />
            </div>
            <ChoiceChips
                label="计息方式"
                value={input.mode}
                options={SAVING_MODES.map((m) => ({ value: m.id, label: m.label }))}
                onChange={(v) => set('mode', v)}
            />
            <ResultLines
                result={result}
                notices={result.ok && result.warning ? [result.warning] : []}
                copyLabel="复制本息合计"
                copyText={result.ok ? result.copyText : ''}
            />
            <ToolRow>
                <Toggle
                    variant="chip"
                    label={showSchedule ? '收起明细' : '每期利息明细'}
                    checked={showSchedule}
                    onChange={setShowSchedule}
                    disabled={!result.ok}
                />
            </ToolRow>
            {showSchedule && result.ok && (
                <ToolTable
                    label="每期利息明细"
                    columns={['期', '利息', '余额']}
                    rows={schedule.rows.map((row) => [
                        String(row.period),
                        formatZhMoney(row.interest),
                        formatZhMoney(row.balance),
                    ])}
                />
            )}
            {showSchedule && result.ok && schedule.total > schedule.rows.length && <ToolNote>{SCHEDULE_CUT_NOTE}</ToolNote>}
            <ToolNote>{SAVING_NOTE}</ToolNote>
        </ToolFrame>
    );
}
