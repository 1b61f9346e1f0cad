import { useState } from 'react';
import {
    ChoiceChips,
    DateField,
    ErrorLine,
    initialText,
    NumberField,
    SecondaryButton,
    StatusLine,
    Toggle,
    ToolFrame,
    ToolNote,
    ToolRow,
    useCopyStatus,
    type ToolProps,
} from '../kit';
import { LUNAR_SAMPLE, lunarToSolar, SOLAR_MAX, SOLAR_MIN, solarToLunar } from './lunarCalendar';

type Mode = 'to-lunar' | 'to-solar';

const MODES = [
    { value: 'to-lunar', label: '公历 → 农历' },
    { value: 'to-solar', label: '农历 → 公历' },
] as const;

export default function Lunar({ initialInput }: ToolProps) {
    const [mode, setMode] = useState<Mode>('to-lunar');
    const [solar, setSolar] = useState(() => initialText(initialInput?.trim(), LUNAR_SAMPLE.solar));
    const [year, setYear] = useState<number>(LUNAR_SAMPLE.year);
    const [month, setMonth] = useState<number>(LUNAR_SAMPLE.month);
    const [day, setDay] = useState<number>(LUNAR_SAMPLE.day);
    const [leap, setLeap] = useState<boolean>(LUNAR_SAMPLE.leap);
    const { status, copy } = useCopyStatus();

    const toLunar = mode === 'to-lunar' ? solarToLunar(solar) : null;
    const toSolar = mode === 'to-solar' ? lunarToSolar(year, month, day, leap) : null;
    const result = toLunar ?? toSolar!;
    const copyValue = toLunar?.ok ? toLunar.copy : toSolar?.ok ? `公历 ${toSolar.solar}` : '';

    return (
        <ToolFrame scroll>
            <ChoiceChips<Mode> label="方向" options={MODES} value={mode} onChange={setMode} />
            {mode === 'to-lunar' ? (
                <DateField label="公历日期" value={solar} onChange={setSolar} min={SOLAR_MIN} max={SOLAR_MAX} />
            ) : (
                <ToolRow className="flex-nowrap">
                    <NumberField label="年" value={year} onChange={setYear} step={1} />
                    <NumberField label="月" value={month} onChange={setMonth} step={1} />
                    <NumberField label="日" value={day} onChange={setDay} step={1} />
                    <Toggle label="闰月" checked={leap} onChange={setLeap} />
                </ToolRow>
            )}
            <ErrorLine text={result.ok ? '' : result.error} />
            {toLunar?.ok && (
                <div role="status" className="flex flex-col gap-1">
                    <p className="m-0 text-zemlo-t3 font-semibold">{toLunar.lunarLine}</p>
                    <p className="m-0">{toLunar.zodiacLine}</p>
                    <p className="m-0">{toLunar.weekdayLine}</p>
                </div>
            )}
            {toSolar?.ok && (
                <p role="status" className="m-0 text-zemlo-t3 font-semibold">
                    公历：{toSolar.solar}
                </p>
            )}
            <ToolRow>
                <SecondaryButton disabled={copyValue === ''} onClick={() => void copy(copyValue)}>
                    复制结果
                </SecondaryButton>
                <SecondaryButton
                    onClick={() => {
                        setSolar(LUNAR_SAMPLE.solar);
                        setYear(LUNAR_SAMPLE.year);
                        setMonth(LUNAR_SAMPLE.month);
                        setDay(LUNAR_SAMPLE.day);
                        setLeap(LUNAR_SAMPLE.leap);
                    }}
                >
                    示例
                </SecondaryButton>
            </ToolRow>
            <StatusLine text={status} />
            <ToolNote>以 lunar-javascript 数据为准，1900–2100 范围</ToolNote>
        </ToolFrame>
    );
}
