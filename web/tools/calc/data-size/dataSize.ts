// Data sizes in decimal, binary and bit units, from one value in one unit.
import { fail, type ToolResult } from '../../kit/types';
import { isBlank, roundSignificant } from '../../kit/numbers';

export type DataSizeBase = 'si' | 'iec';
interface SizeUnit {
    id: string;
    bytes: number;
}

export const SI_UNITS: readonly SizeUnit[] = [
    { id: 'B', bytes: 1 },
    { id: 'KB', bytes: 1e3 },
    { id: 'MB', bytes: 1e6 },
    { id: 'GB', bytes: 1e9 },
    { id: 'TB', bytes: 1e12 },
    { id: 'PB', bytes: 1e15 },
];
export const IEC_UNITS: readonly SizeUnit[] = [
    { id: 'B', bytes: 1 },
    { id: 'KiB', bytes: 1024 },
    { id: 'MiB', bytes: 1024 ** 2 },
    { id: 'GiB', bytes: 1024 ** 3 },
    { id: 'TiB', bytes: 1024 ** 4 },
    { id: 'PiB', bytes: 1024 ** 5 },
];
export const BIT_UNITS: readonly SizeUnit[] = [
    { id: 'bit', bytes: 1 / 8 },
    { id: 'Kbit', bytes: 125 },
    { id: 'Mbit', bytes: 125_000 },
    { id: 'Gbit', bytes: 125_000_000 },
];

export const DATA_SIZE_BASES: ReadonlyArray<{
    id: DataSizeBase;
    label: string;
    scale: string;
    units: readonly SizeUnit[];
    defaultUnit: string;
}> = [
    { id: 'si', label: '十进制 (SI)', scale: '十进制 (SI·1000)', units: SI_UNITS, defaultUnit: 'GB' },
    { id: 'iec', label: '二进制 (IEC)', scale: '二进制 (IEC·1024)', units: IEC_UNITS, defaultUnit: 'GiB' },
];
export const DATA_SIZE_NOTE = '1 GB = 1000³ B，1 GiB = 1024³ B，硬盘厂商标十进制，操作系统常显示二进制';
export const DATA_SIZE_TOO_LARGE = '数值过大，结果可能不精确';

export interface DataSizeTable {
    title: string;
    /** Each row is the value, a blank and the unit, and is also what its "复制" copies. */
    rows: string[];
}

export interface DataSizeResult {
    bytes: number;
    warning: string;
    scaleLine: string;
    tables: DataSizeTable[];
}

export function dataSizeValueText(value: number): string {
    if (!Number.isFinite(value)) return '—';
    if (value === 0) return '0';
    const magnitude = Math.abs(value);
    if (magnitude >= 1e15 || magnitude < 1e-6) return value.toExponential(5);
    return String(roundSignificant(value, 6));
}

const ALL_UNITS = [...SI_UNITS, ...IEC_UNITS, ...BIT_UNITS];

export function computeDataSize(valueText: string, unitId: string, base: DataSizeBase): ToolResult<DataSizeResult> {
    const text = valueText.trim();
    if (isBlank(text)) return fail('请输入数值');
    const value = Number(text);
    if (Number.isNaN(value)) return fail('请输入有效数字');
    if (value < 0) return fail('数值不能为负数');
    const unit = ALL_UNITS.find((candidate) => candidate.id === unitId);
    if (!unit) return fail('未知单位');

    const bytes = value * unit.bytes;
    const table = (title: string, units: readonly SizeUnit[]): DataSizeTable => ({
        title,
        rows: units.map((target) => `${dataSizeValueText(bytes / target.bytes)} ${target.id}`),
    });
    return {
        ok: true,
        bytes,
        warning: bytes > 1e15 ? DATA_SIZE_TOO_LARGE : '',
        scaleLine: `当前输入口径：${DATA_SIZE_BASES.find((b) => b.id === base)!.scale}`,
        tables: [table('十进制 (SI)', SI_UNITS), table('二进制 (IEC)', IEC_UNITS), table('比特', BIT_UNITS)],
    };
}
