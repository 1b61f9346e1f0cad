import { useState } from 'react';
import { CopyButton, NumberField, StatusLine, TextField, ToolFrame, ToolRow, useCopyStatus, type ToolProps } from '../kit';
import { initialText } from '../kit/types';
import { clampChannel, hslToRgb, parseHexColor, rgbToHex, rgbToHsl, type Rgb } from './colorMath';

interface Fields {
    hex: string;
    r: number;
    g: number;
    b: number;
    h: number;
    s: number;
    l: number;
}

function fromRgb(rgb: Rgb): Fields {
    const hsl = rgbToHsl(rgb);
    return { hex: rgbToHex(rgb), r: rgb.r, g: rgb.g, b: rgb.b, ...hsl };
}

function startFields(hex: string): Fields {
    const rgb = parseHexColor(hex);
    return rgb ? { ...fromRgb(rgb), hex } : { hex, r: 0, g: 0, b: 0, h: 0, s: 0, l: 0 };
}

const within = (value: number, max: number) => (Number.isFinite(value) ? Math.min(max, Math.max(0, value)) : 0);

export default function Color({ initialInput }: ToolProps) {
    const [fields, setFields] = useState(() => startFields(initialText(initialInput, '#3b82f6')));
    const { status, copy } = useCopyStatus();
    const set = (patch: Partial<Fields>) => setFields((current) => ({ ...current, ...patch }));

    const fromHex = () => {
        const rgb = parseHexColor(fields.hex);
        if (rgb) setFields(fromRgb(rgb));
    };
    const fromChannels = () =>
        setFields((current) =>
            fromRgb({ r: clampChannel(within(current.r, 255)), g: clampChannel(within(current.g, 255)), b: clampChannel(within(current.b, 255)) }),
        );
    const fromHsl = () =>
        setFields((current) =>
            fromRgb(hslToRgb({ h: within(current.h, 360), s: within(current.s, 100), l: within(current.l, 100) })),
        );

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
                    <TextField label="HEX" value={fields.hex} onChange={(hex) => set({ hex })} onBlur={fromHex} mono />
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
