import { useState } from 'react';
import {
    ChoiceChips,
    ErrorLine,
    PrimaryButton,
    StatusLine,
    TextField,
    ToolFrame,
    ToolRow,
    useCopyStatus,
} from '../kit';
import { BUILDER_FIELDS, buildCron, CRON_PRESETS, explainCronFields, nextRuns, type CronFields } from './cronText';

const PRESET_CHOICES = CRON_PRESETS.map((preset) => ({ value: preset.id, label: preset.label }));

export default function CronBuilder() {
    const [preset, setPreset] = useState('weekdays');
    const [fields, setFields] = useState<CronFields>(
        () => CRON_PRESETS.find((p) => p.id === 'weekdays')!.fields!,
    );
    const { status, copy } = useCopyStatus();
    const built = buildCron(fields);
    const trimmed = fields.map((field) => field.trim()) as unknown as CronFields;

    const choosePreset = (id: string) => {
        setPreset(id);
        const chosen = CRON_PRESETS.find((p) => p.id === id)?.fields;
        if (chosen) setFields(chosen);
    };
    const edit = (index: number, value: string) => {
        setPreset('custom');
        setFields((current) => current.map((field, i) => (i === index ? value : field)) as unknown as CronFields);
    };

    return (
        <ToolFrame scroll>
            <ChoiceChips label="预设" options={PRESET_CHOICES} value={preset} onChange={choosePreset} />
            <div className="grid grid-cols-5 gap-2">
                {BUILDER_FIELDS.map(({ label }, i) => (
                    <TextField key={label} label={label} value={fields[i]!} onChange={(v) => edit(i, v)} mono />
                ))}
            </div>
            <ErrorLine text={built.ok ? '' : built.error} />
            {built.ok && (
                <section aria-label="Cron 表达式" className="flex flex-col gap-1">
                    <p className="zemlo-field m-0 font-zemlo-mono text-zemlo-t3 font-semibold">{built.expression}</p>
                    <p className="m-0">{explainCronFields(trimmed)}</p>
                    <ol aria-label="接下来 5 次" className="m-0 flex flex-col gap-0.5 pl-5 font-zemlo-mono">
                        {nextRuns(built.expression, new Date()).map((run) => (
                            <li key={run.at}>{run.text}</li>
                        ))}
                    </ol>
                    <ToolRow>
                        <PrimaryButton onClick={() => void copy(built.expression)}>复制表达式</PrimaryButton>
                    </ToolRow>
                </section>
            )}
            <StatusLine text={status} />
        </ToolFrame>
    );
}
