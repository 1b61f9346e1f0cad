import type { Dispatch, ReactNode, SetStateAction } from 'react';
import { DecimalField, NumberField, SecondaryButton, SelectField, ToolRow } from '../../kit';

type KeysOf<T, V> = { [K in keyof T]-?: T[K] extends V ? K : never }[keyof T] & string;

interface FieldsProps<T, V> {
    fields: ReadonlyArray<readonly [KeysOf<T, V>, string]>;
    value: T;
    onChange: Dispatch<SetStateAction<T>>;
    /** Two fields a row. */
    grid?: boolean;
}

const Grid = ({ grid, children }: { grid?: boolean; children: ReactNode }) =>
    grid ? <div className="grid grid-cols-2 gap-2">{children}</div> : <>{children}</>;

/** Number fields (empty reads as 0), one per member of a record of inputs. */
export function NumberFields<T extends object>({ fields, value, onChange, grid }: FieldsProps<T, number>) {
    return (
        <Grid grid={grid}>
            {fields.map(([key, label]) => (
                <NumberField
                    key={key}
                    label={label}
                    value={value[key] as number}
                    onChange={(next) => onChange((current) => ({ ...current, [key]: next }))}
                />
            ))}
        </Grid>
    );
}

/** Decimal fields that keep the typed text, one per member of a record of inputs. */
export function DecimalFields<T extends object>({ fields, value, onChange, grid }: FieldsProps<T, string>) {
    return (
        <Grid grid={grid}>
            {fields.map(([key, label]) => (
                <DecimalField
                    key={key}
                    label={label}
                    value={value[key] as string}
                    onChange={(next) => onChange((current) => ({ ...current, [key]: next }))}
                />
            ))}
        </Grid>
    );
}

interface ValueUnitProps<U extends string> {
    value: string;
    unit: U;
    units: readonly { value: NoInfer<U>; label: string }[];
    onValue(value: string): void;
    onUnit(unit: NoInfer<U>): void;
    /** "示例" puts this value and unit back. */
    sample?: { value: string; unit: NoInfer<U> };
}

/** "数值" and "单位" side by side, with the "示例" button where the tool has one. */
export function ValueUnitFields<U extends string>({ value, unit, units, onValue, onUnit, sample }: ValueUnitProps<U>) {
    return (
        <>
            <div className="grid grid-cols-2 gap-2">
                <DecimalField label="数值" value={value} onChange={onValue} />
                <SelectField label="单位" value={unit} options={units} onChange={onUnit} />
            </div>
            {sample && (
                <ToolRow>
                    <SecondaryButton
                        onClick={() => {
                            onValue(sample.value);
                            onUnit(sample.unit);
                        }}
                    >
                        示例
                    </SecondaryButton>
                </ToolRow>
            )}
        </>
    );
}
