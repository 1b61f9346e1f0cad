import { describe, expect, it, vi } from 'vitest';
import { captureTimeText, exifRows, stripJpegMetadata } from './exif';
import { baseName, isPngJpegWebp, megapixelWarning, processPlan, resultName } from './files';
import { LatestOnly } from './latest';
import { encodeCanvas, type AnyCanvas, type ImageType } from './render';
import { applyMatrix, rotatedSize, rotationTransform, type RotateOp } from './rotate';
import { watermarkFontPx, watermarkOpacity, watermarkSpots } from './watermark';

// Where each pixel of a w × h picture lands: its top-left corner under the transform, moved
// to the pixel it covers.
function pixelMap(width: number, height: number, ops: RotateOp[]): string {
    const { matrix } = rotationTransform(width, height, ops);
    const out: string[] = [];
    for (let y = 0; y < height; y++) {
        for (let x = 0; x < width; x++) {
            const [ax, ay] = applyMatrix(matrix, x, y);
            const [bx, by] = applyMatrix(matrix, x + 1, y + 1);
            out.push(`${Math.min(ax, bx)},${Math.min(ay, by)}`);
        }
    }
    return out.join(' ');
}

describe('rotate and flip', () => {
    it('turns a 400 × 300 picture into 300 × 400 with one quarter turn', () => {
        expect(rotatedSize(400, 300, ['rot90cw'])).toEqual({ width: 300, height: 400 });
        expect(rotatedSize(400, 300, ['rot90cw', 'flipH', 'rot90ccw'])).toEqual({ width: 400, height: 300 });
        expect(rotationTransform(400, 300, ['rot90ccw'])).toMatchObject({ width: 300, height: 400 });
    });

    it('maps pixels the way each operation turns the picture', () => {
        // a 3 × 2 picture: pixel (0, 0) is the top-left corner
        const corner = (ops: RotateOp[]) => pixelMap(3, 2, ops).split(' ')[0];
        expect(corner(['rot90cw'])).toBe('1,0'); // top-left goes to the top-right of a 2 × 3 output
        expect(corner(['rot90ccw'])).toBe('0,2'); // … to the bottom-left
        expect(corner(['rot180'])).toBe('2,1');
        expect(corner(['flipH'])).toBe('2,0');
        expect(corner(['flipV'])).toBe('0,1');
    });

    it.each([
        [['rot90cw', 'rot90cw'], ['rot180']],
        [['rot90ccw', 'rot90ccw'], ['rot180']],
        [['rot90cw', 'rot90ccw'], []],
        [['flipH', 'flipV'], ['rot180']],
        [['flipH', 'flipH'], []],
        [['rot90cw', 'rot90cw', 'rot90cw'], ['rot90ccw']],
        [['rot90cw', 'flipH'], ['flipV', 'rot90cw']],
    ] as [RotateOp[], RotateOp[]][])('%j equals %j', (a, b) => {
        expect(pixelMap(4, 3, a)).toBe(pixelMap(4, 3, b));
    });
});

describe('watermark', () => {
    it('sizes the font from the picture width, at least 8 pixels', () => {
        expect(watermarkFontPx(4, 1000)).toBe(40);
        expect(watermarkFontPx(1, 300)).toBe(8);
        expect(watermarkFontPx(0, 4000)).toBe(20); // held at 0.5 %
        expect(watermarkFontPx(Number.NaN, 1000)).toBe(40);
        expect([watermarkOpacity(50), watermarkOpacity(-3), watermarkOpacity(140)]).toEqual([0.5, 0, 1]);
    });

    it.each([
        ['tl', { x: 8, y: 8 }],
        ['tc', { x: 450, y: 8 }],
        ['tr', { x: 892, y: 8 }],
        ['ml', { x: 8, y: 280 }],
        ['mc', { x: 450, y: 280 }],
        ['mr', { x: 892, y: 280 }],
        ['bl', { x: 8, y: 552 }],
        ['bc', { x: 450, y: 552 }],
        ['br', { x: 892, y: 552 }],
    ] as const)('places %s on a 1000 × 600 picture', (position, spot) => {
        expect(watermarkSpots(1000, 600, 100, 40, 40, position, false)).toEqual([spot]);
    });

    it('holds a text wider than the picture at x = 8', () => {
        for (const position of ['tr', 'mc', 'bl'] as const) {
            expect(watermarkSpots(100, 600, 300, 40, 10, position, false)[0]!.x).toBe(8);
        }
        expect(watermarkSpots(100, 30, 300, 40, 10, 'br', false)).toEqual([{ x: 8, y: 8 }]);
    });

    it('tiles from the corner every text size plus twice the font size, held inside', () => {
        // columns at 8, 148, 288 (< 300), rows at 8, 78 (< 100); the last ones held back
        const spots = watermarkSpots(300, 100, 100, 30, 20, 'br', true);
        expect(spots).toEqual([
            { x: 8, y: 8 },
            { x: 148, y: 8 },
            { x: 192, y: 8 },
            { x: 8, y: 62 },
            { x: 148, y: 62 },
            { x: 192, y: 62 },
        ]);
    });
});

describe('shared image component', () => {
    it('plans each mode with the settings in effect', () => {
        const settings = { quality: 0.45, format: 'image/webp' as const, scale: 0.5 };
        expect(processPlan('compress', settings)).toEqual({ recipe: { kind: 'whole' }, output: { type: 'image/jpeg', quality: 0.45 } });
        expect(processPlan('convert', settings)).toEqual({ recipe: { kind: 'whole' }, output: { type: 'image/webp', quality: 0.7 } });
        expect(processPlan('convert', { ...settings, format: 'image/png' }).output).toEqual({ type: 'image/png', quality: undefined });
        expect(processPlan('crop', settings)).toEqual({ recipe: { kind: 'crop', scale: 0.5 }, output: { type: 'image/jpeg', quality: 0.7 } });
    });

    it('names results after the file, the mode and what the encoder made', () => {
        expect(resultName('holiday.photo.PNG', 'compress', 'image/jpeg')).toBe('holiday.photo-compress.jpg');
        expect(resultName('a.webp', 'convert', 'image/png')).toBe('a-convert.png');
        expect(resultName('.png', 'crop', 'image/webp')).toBe('.png-crop.webp');
        expect(baseName('', 'photo')).toBe('photo');
        expect(baseName('scan.jpeg', 'photo')).toBe('scan');
    });

    it('accepts PNG, JPEG and WebP by type or name, and warns above 20 megapixels', () => {
        expect(isPngJpegWebp({ type: '', name: 'A.JPEG' })).toBe(true);
        expect(isPngJpegWebp({ type: 'image/webp', name: 'x' })).toBe(true);
        expect(isPngJpegWebp({ type: 'image/gif', name: 'x.gif' })).toBe(false);
        expect(megapixelWarning(5000, 4000)).toBe('');
        expect(megapixelWarning(6000, 4000)).toBe('图片约 24.0MP，超过 20MP，处理可能较慢');
    });

    // A page canvas (toBlob) and a worker canvas (convertToBlob) whose encoders make `made`.
    const canvases = (made: string) => ({
        page: { toBlob: (done: (blob: Blob) => void) => done(new Blob(['x'], { type: made })) } as unknown as AnyCanvas,
        worker: { convertToBlob: () => Promise.resolve(new Blob(['x'], { type: made })) } as unknown as AnyCanvas,
    });

    it.each([
        ['image/webp', 'image/png', '当前系统不支持导出 WebP'],
        ['image/jpeg', 'image/png', '当前系统不支持导出 JPEG'],
        ['image/png', 'image/jpeg', '当前系统不支持导出 PNG'],
        ['image/webp', 'image/webp', null],
        ['image/jpeg', 'image/jpeg', null],
    ] as [ImageType, string, string | null][])('asked for %s, an encoder that makes %s gives %j', async (type, made, refusal) => {
        for (const canvas of Object.values(canvases(made))) {
            const encoded = encodeCanvas(canvas, { type, quality: 0.7 });
            if (refusal) await expect(encoded).rejects.toBe(refusal);
            else expect((await encoded).type).toBe(type);
        }
    });

    it('runs previews one at a time, the latest waiting job next', async () => {
        const results: string[] = [];
        const runner = new LatestOnly<string>((r) => results.push(r), () => results.push('error'));
        const gates: Record<string, () => void> = {};
        const job = (name: string) => () => new Promise<string>((resolve) => (gates[name] = () => resolve(name)));
        runner.run(job('a'));
        runner.run(job('b'));
        runner.run(job('c'));
        expect(Object.keys(gates)).toEqual(['a']);
        gates.a!();
        await vi.waitFor(() => expect(Object.keys(gates)).toEqual(['a', 'c']));
        gates.c!();
        await vi.waitFor(() => expect(results).toEqual(['a', 'c']));
        runner.run(() => Promise.reject(new Error('x')));
        await vi.waitFor(() => expect(results).toEqual(['a', 'c', 'error']));
    });
});

describe('EXIF rows', () => {
    it('shows each field from the first tag present, formatted', () => {
        const rows = exifRows({
            Make: 'Kavrin',
            Model: 'K1',
            Lens: '24-70',
            LensMake: 'ignored',
            FNumber: 2.8,
            ExposureTime: 0.004,
            ISOSpeedRatings: 200,
            FocalLength: 35,
            CreateDate: new Date(2024, 4, 3, 7, 8, 9),
            latitude: 31.2304,
            longitude: 121.4737,
        });
        expect(rows).toEqual([
            ['相机品牌', 'Kavrin'],
            ['相机型号', 'K1'],
            ['镜头', '24-70'],
            ['光圈', 'f/2.8'],
            ['快门', '1/250s'],
            ['ISO', '200'],
            ['焦距', '35mm'],
            ['拍摄时间', '2024-05-03 07:08:09'],
            ['GPS', '31.230400, 121.473700'],
        ]);
    });

    it.each([
        [{ ExposureTime: 2 }, ['快门', '2s']],
        [{ ExposureTime: 1 }, ['快门', '1s']],
        [{ ExposureTime: '1/30' }, ['快门', '1/30']],
        [{ ApertureValue: 4 }, ['光圈', 'f/4']],
        [{ LensMake: 'Only make' }, ['镜头', 'Only make']],
        [{ DateTime: '2020:01:01 00:00:00' }, ['拍摄时间', '2020:01:01 00:00:00']],
    ])('%j', (tags, row) => {
        expect(exifRows(tags)).toEqual([row]);
    });

    it('leaves out missing and empty values and half a position', () => {
        expect(exifRows({ Make: '', Model: null, latitude: 30 })).toEqual([]);
        expect(exifRows(undefined)).toEqual([]);
        expect(captureTimeText(new Date(2000, 0, 2, 3, 4, 5))).toBe('2000-01-02 03:04:05');
    });
});

// Byte-built JPEGs: a segment is marker + 16-bit length + payload.
const seg = (marker: number, payload: number[]) => [0xff, marker, (payload.length + 2) >> 8, (payload.length + 2) & 255, ...payload];
const ascii = (text: string) => [...text].map((c) => c.charCodeAt(0));
const SOI = [0xff, 0xd8];
const APP0 = seg(0xe0, ascii('JFIF\0\x01\x01'));
const EXIF = seg(0xe1, ascii('Exif\0\0MM\0*'));
const XMP = seg(0xe1, ascii('http://ns.adobe.com/xap/1.0/\0<x/>'));
const ICC = seg(0xe2, [...ascii('ICC_PROFILE'), 0, 1, 1, 9, 9]);
const MPF = seg(0xe2, ascii('MPF\0data'));
const APP13 = seg(0xed, ascii('Photoshop 3.0\0'));
const COM = seg(0xfe, ascii('secret comment'));
const DQT = seg(0xdb, [0, 1, 2, 3]);
const SOF0 = seg(0xc0, [8, 0, 2, 0, 3, 3]);
// scan: header, entropy data with an escaped FF, a restart marker, an APP1-looking pair and the end
const SCAN = [...seg(0xda, [1, 2, 3]), 0x12, 0xff, 0x00, 0x34, 0xff, 0xd0, 0x56, 0xff, 0xe1, 0x00, 0x02, 0xff, 0xd9];

const strip = (bytes: number[]) => {
    const result = stripJpegMetadata(new Uint8Array(bytes));
    return result.ok ? [...result.bytes] : result.error;
};

describe('stripJpegMetadata', () => {
    it('drops EXIF, XMP, APP3–15 and comments, keeps APP0, ICC and the tables; the scan is untouched', () => {
        expect(strip([...SOI, ...APP0, ...EXIF, ...ICC, ...MPF, ...XMP, ...APP13, ...COM, ...DQT, ...SOF0, ...SCAN])).toEqual([
            ...SOI,
            ...APP0,
            ...ICC,
            ...DQT,
            ...SOF0,
            ...SCAN,
        ]);
    });

    it('skips fill bytes, passes markers without length and trailing data', () => {
        expect(strip([...SOI, 0xff, 0xff, ...COM, 0xff, 0xd3, 0xff, 0x01, ...DQT, 0xff, 0xd9, 1, 2, 3])).toEqual([
            ...SOI,
            0xff,
            0xd3,
            0xff,
            0x01,
            ...DQT,
            0xff,
            0xd9,
        ]);
        // a byte that starts no marker: the rest is copied as it is
        expect(strip([...SOI, ...COM, 0x42, 0xff, 0xe1, 0, 2])).toEqual([...SOI, 0x42, 0xff, 0xe1, 0, 2]);
        // an ICC tag too short to be one
        expect(strip([...SOI, ...seg(0xe2, ascii('ICC_PROF')), ...SCAN])).toEqual([...SOI, ...SCAN]);
    });

    it.each([
        [[0x89, 0x50, 0x4e, 0x47], '该格式不含 EXIF，仅支持 JPEG'],
        [[0xff, 0xd8], '该格式不含 EXIF，仅支持 JPEG'],
        [[...SOI, 0xff, 0xe1, 0x00, 0x01, ...SCAN], 'JPEG 段长度异常'],
        [[...SOI, 0xff, 0xe1, 0x00, 0x40, 1, 2], 'JPEG 数据不完整'],
    ])('refuses %j', (bytes, error) => {
        expect(strip(bytes)).toBe(error);
    });

    it('ends at a segment head cut short', () => {
        expect(strip([...SOI, ...APP0, 0xff, 0xdb, 0x00])).toEqual([...SOI, ...APP0]);
    });
});
