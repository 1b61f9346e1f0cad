// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { computeDataSize, dataSizeValueText, DATA_SIZE_TOO_LARGE } from './dataSize';

describe('computeDataSize', () => {
    it('gives 1 GiB in every table', () => {
        expect(computeDataSize('1', 'GiB', 'iec')).toEqual({
            ok: true,
            bytes: 1024 ** 3,
            warning: '',
            scaleLine: '当前输入口径：二进制 (IEC·1024)',
            tables: [
                {
                    title: '十进制 (SI)',
                    rows: ['1073740000 B', '1073740 KB', '1073.74 MB', '1.07374 GB', '0.00107374 TB', '0.00000107374 PB'],
                },
                {
                    title: '二进制 (IEC)',
                    rows: ['1073740000 B', '1048580 KiB', '1024 MiB', '1 GiB', '0.000976563 TiB', '9.53674e-7 PiB'],
                },
                { title: '比特', rows: ['8589930000 bit', '8589930 Kbit', '8589.93 Mbit', '8.58993 Gbit'] },
            ],
        });
    });

    it('warns above 10^15 bytes', () => {
        expect(computeDataSize('1', 'PB', 'si')).toMatchObject({ ok: true, warning: '' });
        expect(computeDataSize('1.5', 'PB', 'si')).toMatchObject({ ok: true, warning: DATA_SIZE_TOO_LARGE });
        expect(computeDataSize('2', 'KB', 'si')).toMatchObject({ scaleLine: '当前输入口径：十进制 (SI·1000)' });
    });

    it.each([
        ['', 'GB', '请输入数值'],
        ['  ', 'GB', '请输入数值'],
        ['1 GB', 'GB', '请输入有效数字'],
        ['-1', 'GB', '数值不能为负数'],
        ['1', 'XB', '未知单位'],
    ])('%j %s fails with %s', (value, unit, error) => {
        expect(computeDataSize(value, unit, 'si')).toEqual({ ok: false, error });
    });
});

describe('dataSizeValueText', () => {
    it.each([
        [0, '0'],
        [Infinity, '—'],
        [NaN, '—'],
        [1e15, '1.00000e+15'],
        [1e-6, '0.000001'],
        [9.99e-7, '9.99000e-7'],
        [1.234567, '1.23457'],
        [123456789, '123457000'],
    ])('%s → %s', (value, text) => {
        expect(dataSizeValueText(value)).toBe(text);
    });
});
