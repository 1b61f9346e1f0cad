import { useState } from 'react';
import { localToday } from '../../core/work/dates';
import {
    DateField,
    ErrorLine,
    initialText,
    SecondaryButton,
    ToolFrame,
    ToolNote,
    ToolRow,
    ToolStats,
    type ToolProps,
} from '../kit';
import { AGE_SAMPLE, ageOn } from './age';

export default function Age({ initialInput }: ToolProps) {
    const [birth, setBirth] = useState(() => initialText(initialInput?.trim(), '2000-01-01'));
    const [base, setBase] = useState(() => localToday());
    const age = ageOn(birth, base);
    return (
        <ToolFrame>
            <ToolRow className="flex-nowrap">
                <DateField label="出生日期" value={birth} onChange={setBirth} />
                <DateField label="基准日" value={base} onChange={setBase} />
            </ToolRow>
            <ToolRow>
                <SecondaryButton onClick={() => setBase(localToday())}>基准设为今天</SecondaryButton>
                <SecondaryButton
                    onClick={() => {
                        setBirth(AGE_SAMPLE.birth);
                        setBase(AGE_SAMPLE.base);
                    }}
                >
                    示例
                </SecondaryButton>
            </ToolRow>
            <ErrorLine text={age.ok ? '' : age.error} />
            {age.ok && (
                <ToolStats
                    label="年龄"
                    items={[
                        { label: '周岁', value: age.years },
                        { label: '虚岁', value: age.nominal },
                        { label: '已过天数', value: age.daysLived },
                        { label: '下次生日', value: age.nextBirthday },
                    ]}
                />
            )}
            <ToolNote>周岁按生日是否已过计算；虚岁按年份差 +1</ToolNote>
        </ToolFrame>
    );
}
