// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { formatByteSize, kilobytes } from './byteSize';

describe('byte sizes', () => {
    it.each([
        [Number.NaN, '-', '-'],
        [-1, '-', '-'],
        [0, '0 B', '0 B'],
        [1023, '1023 B', '1023 B'],
        [1024, '1.0 KB', '1.0 KB'],
        [1536, '1.5 KB', '1.5 KB'],
        [1024 * 1024 - 1, '1024.0 KB', '1024.0 KB'],
        [1024 * 1024, '1.00 MB', '1.00 MB'],
        [5.5 * 1024 * 1024, '5.50 MB', '5.50 MB'],
        [1024 ** 3, '1.00 GB', '1024.00 MB'],
    ])('writes %d bytes as %j (up to GB) and %j (up to MB)', (bytes, upToGb, upToMb) => {
        expect(formatByteSize(bytes)).toBe(upToGb);
        expect(formatByteSize(bytes, 'MB')).toBe(upToMb);
    });

    it('writes kilobytes rounded to the decimals asked for', () => {
        expect([kilobytes(1536), kilobytes(1535), kilobytes(512, 1), kilobytes(2560)]).toEqual(['2', '1', '0.5', '3']);
    });
});
