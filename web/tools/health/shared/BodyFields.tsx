import { ChoiceChips, DecimalField } from '../../kit';
import { SEXES, type BodyData } from './body';

interface Props {
    value: BodyData;
    onChange(value: BodyData): void;
}

/** The sex chips and the age, height and weight fields of `bmr` and of `tdee`'s body mode. */
export function BodyFields({ value, onChange }: Props) {
    const set = <K extends keyof BodyData>(key: K, next: BodyData[K]) => onChange({ ...value, [key]: next });
    return (
        <>
            <ChoiceChips
                label="性别"
                value={value.sex}
                options={SEXES.map((s) => ({ value: s.id, label: s.label }))}
                onChange={(sex) => set('sex', sex)}
            />
            <div className="grid grid-cols-3 gap-2">
                <DecimalField label="年龄（岁）" value={value.age} onChange={(v) => set('age', v)} />
                <DecimalField label="身高（cm）" value={value.height} onChange={(v) => set('height', v)} />
                <DecimalField label="体重（kg）" value={value.weight} onChange={(v) => set('weight', v)} />
            </div>
        </>
    );
}
