// Degrees, radians and grads from one value in one of them.
import { fail, type ToolResult } from '../../kit/types';
import { fixed, isBlank } from '../../kit/numbers';

export type AngleUnit = 'deg' | 'rad' | 'grad';
export const ANGLE_UNITS: ReadonlyArray<{ id: AngleUnit; label: string }> = [
    { id: 'deg', label: '度 (°)' },
    { id: 'rad', label: '弧度 (rad)' },
    { id: 'grad', label: '百分度 (grad)' },
];
export const ANGLE_SAMPLE: { value: string; unit: AngleUnit } = { value: '180', unit: 'deg' };

/** "常用值": common angles in degrees with their radians. */
export const COMMON_ANGLES: ReadonlyArray<{ degrees: number; radians: string }> = [30, 45, 60, 90, 180, 360].map(
    (degrees) => ({ degrees, radians: fixed((degrees * Math.PI) / 180, 6) }),
);

export function convertAngle(valueText: string, unit: AngleUnit): ToolResult<{ lines: string[]; copyText: string }> {
    if (isBlank(valueText)) return { ok: true, lines: [], copyText: '' };
    const value = Number(valueText);
    if (Number.isNaN(value)) return fail('请输入有效数字');
    const degrees = unit === 'rad' ? (value * 180) / Math.PI : unit === 'grad' ? (value * 180) / 200 : value;
    const lines = [
        `${fixed(degrees, 6)} °`,
        `${fixed((degrees * Math.PI) / 180, 6)} rad`,
        `${fixed((degrees * 200) / 180, 6)} grad`,
    ];
    return { ok: true, lines, copyText: lines.join('\n') };
}
