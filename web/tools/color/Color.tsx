import { useState } from 'react';
import { CopyButton, NumberField, StatusLine, TextField, ToolFrame, ToolRow, useCopyStatus, type ToolProps } from '../kit';
import { initialText } from '../kit/types';
import { convertFields, startFields, type ColorFields, type ColorSource } from './colorFields';
import { rgbToHex } from './colorMath';

export default function Color({ initialInput }: ToolProps) {
    const [fields, setFields] = useState(() => startFields(initialText(initialInput, '#3b82f6')));
    const { status, copy } = useCopyStatus();
    const set = (patch: Partial<ColorFields>) => setFields((current) => ({ ...current, ...patch }));
    const convertFrom = (source: ColorSource) => () => setFields((current) => convertFields(current, source));
    const fromChannels = convertFrom('rgb');
    const fromHsl = convertFrom('hsl');

    const channel = (key: 'r' | 'g' | 'b' | 'h' | 's' | 'l', label: string, max: number, onLeave: () => void) => (
        <NumberField
            label={label}
            value={fields[key]}
            min={0}
            max={max}
            onChange={(value) => set({ [key]: value })}
            onBlur={onLeave}
        />
    );

    return (
        <ToolFrame scroll>
            <div
                aria-label="颜色预览"
                role="img"
                className="h-16 rounded-zemlo-md border border-(--color-zemlo-memo-hairline)"
                style={{ background: rgbToHex(fields) }}
            />
            <ToolRow className="flex-nowrap items-end">
                <div className="min-w-0 flex-1">
                    <TextField label="HEX" value={fields.hex} onChange={(hex) => set({ hex })} onBlur={convertFrom('hex')} mono />
                </div>
                <CopyButton text={fields.hex} onCopy={copy} />
            </ToolRow>
            <div className="grid grid-cols-3 gap-2">
                {channel('r', 'R', 255, fromChannels)}
                {channel('g', 'G', 255, fromChannels)}
                {channel('b', 'B', 255, fromChannels)}
                {channel('h', 'H', 360, fromHsl)}
                {channel('s', 'S', 100, fromHsl)}
                {channel('l', 'L', 100, fromHsl)}
            </div>
            <p aria-label="颜色值" className="m-0 font-zemlo-mono text-zemlo-t4">
                rgb({fields.r}, {fields.g}, {fields.b}) · hsl({fields.h}, {fields.s}%, {fields.l}%)
            </p>
            <StatusLine text={status} />
        </ToolFrame>
    );
}
