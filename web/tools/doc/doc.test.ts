import JSZip from 'jszip';
import { describe, expect, it } from 'vitest';
import { jpegSize } from './jpeg';
import { normalizePdfOptions, pdfImagePlacement, pdfPageSize, writeImagesPdf } from './pdf';
import { readZipDirectory, resolvePath } from './zipDirectory';
import { dosTimeText, extractZipFile, inspectZip, listZipPaths, localDosDate } from './zipTools';

const seg = (marker: number, payload: number[]) => [0xff, marker, (payload.length + 2) >> 8, (payload.length + 2) & 255, ...payload];
// start of frame: precision, height, width, components
const sof = (marker: number, width: number, height: number) =>
    seg(marker, [8, height >> 8, height & 255, width >> 8, width & 255, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1]);
const APP0 = seg(0xe0, [0x4a, 0x46, 0x49, 0x46, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0]);
const jpeg = (...parts: number[][]) => new Uint8Array([0xff, 0xd8, ...parts.flat(), 0xff, 0xd9]);

describe('jpegSize', () => {
    it.each([
        ['baseline', jpeg(APP0, sof(0xc0, 640, 480)), { width: 640, height: 480 }],
        ['progressive (SOF2)', jpeg(APP0, sof(0xc2, 1600, 900)), { width: 1600, height: 900 }],
        ['after fill bytes and a restart marker', jpeg([0xff, 0xff, 0xff, 0xd0], sof(0xc1, 3, 2)), { width: 3, height: 2 }],
    ])('reads a %s frame', (_name, bytes, size) => {
        expect(jpegSize(bytes)).toEqual({ ok: true, ...size });
    });

    it.each([
        ['too short', new Uint8Array([0xff, 0xd8, 0xff]), '不是有效的 JPEG'],
        ['not a JPEG', new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0, 0]), '不是有效的 JPEG'],
        ['zero width', jpeg(sof(0xc0, 0, 10)), 'JPEG 尺寸无效'],
        ['bad segment length', jpeg([0xff, 0xe0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0], sof(0xc0, 1, 1)), 'JPEG 段长度无效'],
        ['no frame', jpeg(APP0), '无法读取 JPEG 尺寸'],
    ])('%s', (_name, bytes, error) => {
        expect(jpegSize(bytes)).toEqual({ ok: false, error });
    });
});

describe('pages and placement', () => {
    it('turns A4 to landscape for a wide picture and fills the width less the margins', () => {
        const page = pdfPageSize('a4', 'auto', 1600, 900, 12);
        expect(page).toEqual({ width: 841.89, height: 595.28 });
        const place = pdfImagePlacement(page, 1600, 900, 12);
        expect(place.w).toBeCloseTo(817.89, 6);
        expect(place.x).toBeCloseTo(12, 6);
        expect(place.y).toBeCloseTo(12 + (571.28 - place.h) / 2, 6);
        expect(place.h).toBeCloseTo((817.89 * 900) / 1600, 6);
    });

    it.each([
        [['a4', 'portrait', 1600, 900, 12], { width: 595.28, height: 841.89 }],
        [['a4', 'auto', 900, 900, 0], { width: 595.28, height: 841.89 }],
        [['letter', 'landscape', 10, 1000, 24], { width: 792, height: 612 }],
        [['letter', 'auto', 300, 200, 12], { width: 792, height: 612 }],
        [['fit', 'landscape', 300, 200, 12], { width: 324, height: 224 }],
        [['fit', 'auto', 0, 0, 0], { width: 1, height: 1 }],
    ] as const)('page of %j', ([pageSize, orientation, width, height, margin], size) => {
        expect(pdfPageSize(pageSize, orientation, width, height, margin)).toEqual(size);
    });

    it('puts a fitted picture without margin at 0, 0 and enlarges small ones', () => {
        expect(pdfImagePlacement(pdfPageSize('fit', 'auto', 640, 480, 0), 640, 480, 0)).toEqual({ x: 0, y: 0, w: 640, h: 480 });
        expect(pdfImagePlacement({ width: 595.28, height: 841.89 }, 10, 10, 0).w).toBeCloseTo(595.28, 6);
    });

    it('normalises options', () => {
        expect(normalizePdfOptions({ pageSize: 'A5', orientation: 'sideways', margin: 7 })).toEqual({
            pageSize: 'a4',
            orientation: 'auto',
            margin: 12,
        });
        expect(normalizePdfOptions({ pageSize: 'fit', orientation: 'landscape', margin: 0 })).toEqual({
            pageSize: 'fit',
            orientation: 'landscape',
            margin: 0,
        });
    });
});

const latin1 = (bytes: Uint8Array) => new TextDecoder('latin1').decode(bytes);

describe('writeImagesPdf', () => {
    const first = jpeg(APP0, sof(0xc0, 1600, 900));
    const second = jpeg(sof(0xc2, 300, 400));

    it('lays out a two-page document object by object', () => {
        const result = writeImagesPdf([{ jpeg: first }, { jpeg: second, width: 30, height: 40 }], { pageSize: 'fit', margin: 0 });
        expect(result.ok).toBe(true);
        if (!result.ok) return;
        const text = latin1(result.bytes);
        expect([...result.bytes.subarray(0, 15)]).toEqual([...new TextEncoder().encode('%PDF-1.4\n%'), 0xe2, 0xe3, 0xcf, 0xd3, 0x0a]);
        const objects = [...text.matchAll(/(\d+) 0 obj\n/g)];
        expect(objects.map((m) => Number(m[1]))).toEqual([1, 2, 3, 4, 5, 6, 7, 8]);
        expect(text).toContain('1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n');
        expect(text).toContain('2 0 obj\n<< /Type /Pages /Count 2 /Kids [3 0 R 6 0 R] >>\nendobj\n');
        expect(text).toContain(
            '6 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 30.00 40.00] /Resources << /XObject << /Im1 8 0 R >> >> /Contents 7 0 R >>\nendobj\n',
        );
        const stream = 'q\n30.0000 0 0 40.0000 0.0000 0.0000 cm\n/Im1 Do\nQ\n';
        expect(text).toContain(`7 0 obj\n<< /Length ${stream.length} >>\nstream\n${stream}endstream\nendobj\n`);
        expect(text).toContain(
            `5 0 obj\n<< /Type /XObject /Subtype /Image /Width 1600 /Height 900 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length ${first.length} >>\nstream\n${latin1(first)}\nendstream\nendobj\n`,
        );
        expect(text).toContain('/Width 30 /Height 40');

        // cross references: each entry 20 bytes, each offset at its object's line
        const xref = text.lastIndexOf('\nxref\n') + 1;
        const table = text.slice(xref).split('trailer\n')[0]!;
        const lines = table.slice('xref\n0 9\n'.length);
        expect(table.startsWith('xref\n0 9\n')).toBe(true);
        expect(lines.length).toBe(9 * 20);
        expect(lines.slice(0, 20)).toBe('0000000000 65535 f \n');
        for (let k = 1; k <= 8; k++) {
            const entry = lines.slice(k * 20, k * 20 + 20);
            expect(entry).toMatch(/^\d{10} 00000 n \n$/);
            expect(text.startsWith(`${k} 0 obj\n`, Number(entry.slice(0, 10)))).toBe(true);
        }
        expect(text.endsWith(`trailer\n<< /Size 9 /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`)).toBe(true);
        // the JPEG bytes are copied unchanged
        const at = result.bytes.indexOf(0xff, text.indexOf('5 0 obj'));
        expect(result.bytes.subarray(at, at + first.length)).toEqual(first);
    });

    it('places a wide picture on a landscape A4 page by default', () => {
        const result = writeImagesPdf([{ jpeg: first }]);
        const text = result.ok ? latin1(result.bytes) : '';
        expect(text).toContain('/MediaBox [0 0 841.89 595.28]');
        const place = pdfImagePlacement({ width: 841.89, height: 595.28 }, 1600, 900, 12);
        expect(text).toContain(`q\n${place.w.toFixed(4)} 0 0 ${place.h.toFixed(4)} 12.0000 ${place.y.toFixed(4)} cm\n/Im0 Do\nQ\n`);
    });

    it.each([
        [[], '请至少添加一张图片'],
        [Array.from({ length: 51 }, () => ({ jpeg: first })), '最多 50 张图片'],
        [[{ jpeg: first }, { jpeg: new Uint8Array(0) }], '图片数据为空'],
        [[{ jpeg: new Uint8Array(20 * 1024 * 1024 + 1), width: 1, height: 1 }], '单图不能超过 20MB'],
        [[{ jpeg: new Uint8Array([1, 2, 3, 4]) }], '不是有效的 JPEG'],
        [[{ jpeg: jpeg(APP0), width: 10 }], '无法读取 JPEG 尺寸'],
    ])('refuses the whole document (%#)', (images, error) => {
        expect(writeImagesPdf(images)).toEqual({ ok: false, error });
    });
});

// A ZIP built byte by byte: stored entries with their flags and DOS times.
interface RawEntry {
    name: string;
    /** The name's bytes as written, without the UTF-8 flag. */
    plainName?: number[];
    data?: string;
    flags?: number;
    time?: [number, number, number, number, number, number];
    external?: number;
}

function rawZip(entries: RawEntry[]): Uint8Array {
    const enc = new TextEncoder();
    const local: number[] = [];
    const central: number[] = [];
    const u16 = (n: number) => [n & 255, (n >> 8) & 255];
    const u32 = (n: number) => [n & 255, (n >> 8) & 255, (n >> 16) & 255, (n >>> 24) & 255];
    for (const entry of entries) {
        const name = entry.plainName ?? [...enc.encode(entry.name)];
        const data = [...enc.encode(entry.data ?? '')];
        const [y, mo, d, h, mi, s] = entry.time ?? [2024, 5, 6, 7, 8, 10];
        const date = ((y - 1980) << 9) | (mo << 5) | d;
        const time = (h << 11) | (mi << 5) | (s >> 1);
        const flags = (entry.flags ?? 0) | (entry.plainName ? 0 : 0x800);
        const offset = local.length;
        const common = [...u16(20), ...u16(flags), ...u16(0), ...u16(time), ...u16(date), ...u32(0), ...u32(data.length), ...u32(data.length), ...u16(name.length), ...u16(0)];
        local.push(...u32(0x04034b50), ...common, ...name, ...data);
        central.push(...u32(0x02014b50), ...u16(20), ...common, ...u16(0), ...u16(0), ...u16(0), ...u32(entry.external ?? 0), ...u32(offset), ...name);
    }
    const end = [...u32(0x06054b50), ...u16(0), ...u16(0), ...u16(entries.length), ...u16(entries.length), ...u32(central.length), ...u32(local.length), ...u16(0)];
    return new Uint8Array([...local, ...central, ...end]);
}

describe('zip-preview', () => {
    it.each([
        ['notes.txt', new TextEncoder().encode('hello'), '请选择 .zip 文件'],
        ['notes.ZIP', new TextEncoder().encode('just text'), '不是有效的 ZIP 文件'],
        ['x.zip', new Uint8Array([0x50, 0x4b]), 'ZIP 解析失败（可能已损坏）'],
        ['x.zip', new Uint8Array([0x50, 0x4b, 3, 4, 9, 9, 9, 9]), 'ZIP 解析失败（可能已损坏）'],
        ['x.zip', rawZip([]), '这是空的 ZIP'],
        ['x.zip', rawZip([{ name: 'a/' }, { name: 'a/b/' }]), 'ZIP 内没有文件'],
        // the library refuses the whole archive; the directory says why
        ['x.zip', rawZip([{ name: 'open.txt', data: 'x' }, { name: 'locked.txt', data: 'y', flags: 1 }]), '暂不支持加密 ZIP，请先解除密码保护'],
        // a name without .zip is still read when the bytes are an archive
        ['archive.bin', rawZip([{ name: 'a/' }]), 'ZIP 内没有文件'],
    ])('%s (%#) shows its message', async (name, bytes, error) => {
        expect(await inspectZip(name, bytes)).toEqual({ ok: false, error });
    });

    it('lists entries sorted by path with sizes, folders and the recorded time', async () => {
        const bytes = rawZip([
            { name: 'b.txt', data: 'bbb', time: [2023, 12, 31, 23, 59, 58] },
            { name: 'dir/', external: 0x10 },
            { name: 'a.txt', data: 'a' },
            { name: 'dir/c.bin', data: 'c'.repeat(2000) },
        ]);
        const result = await inspectZip('x.zip', bytes);
        expect(result.ok).toBe(true);
        if (!result.ok) return;
        expect(result.entries.map((e) => [e.path, e.folder, e.size])).toEqual([
            ['a.txt', false, 1],
            ['b.txt', false, 3],
            ['dir/', true, 0],
            ['dir/c.bin', false, 2000],
        ]);
        expect([result.fileCount, result.totalSize]).toEqual([3, 2004]);
        // the wall clock as recorded, whatever the zone
        expect(result.entries[1]!.time).toEqual({ year: 2023, month: 12, day: 31, hour: 23, minute: 59, second: 58 });
        expect(dosTimeText(result.entries[1]!.time!)).toBe(new Date(2023, 11, 31, 23, 59, 58).toLocaleString());
    });

    it('extracts a file afresh and names what it cannot', async () => {
        const bytes = rawZip([{ name: 'a.txt', data: 'hello' }, { name: 'dir/' }]);
        const file = await extractZipFile(bytes, 'a.txt');
        expect(file.ok && new TextDecoder().decode(file.data)).toBe('hello');
        expect(await extractZipFile(bytes, 'missing.txt')).toEqual({ ok: false, error: '未找到该文件' });
        expect(await extractZipFile(bytes, 'dir')).toEqual({ ok: false, error: '未找到该文件' });
        expect(await extractZipFile(new Uint8Array([1, 2, 3]), 'a.txt')).toEqual({ ok: false, error: 'ZIP 解析失败' });
        const locked = rawZip([{ name: 'k.txt', data: 'x', flags: 1 }]);
        expect(await extractZipFile(locked, 'k.txt')).toEqual({ ok: false, error: '暂不支持加密 ZIP' });
    });

    // 中文.txt and 报告/ as Windows' built-in zipper writes them on a Chinese system
    const GBK_NAME = [0xd6, 0xd0, 0xce, 0xc4, 0x2e, 0x74, 0x78, 0x74];
    const GBK_FOLDER = [0xb1, 0xa8, 0xb8, 0xe6, 0x2f];

    it.each([
        ['GBK without the UTF-8 flag', { name: '', plainName: GBK_NAME }, '中文.txt'],
        ['GBK in a folder', { name: '', plainName: [...GBK_FOLDER, ...GBK_NAME] }, '报告/中文.txt'],
        ['UTF-8 with the flag', { name: '中文.txt' }, '中文.txt'],
        ['UTF-8 without the flag', { name: '', plainName: [...new TextEncoder().encode('中文.txt')] }, '中文.txt'],
        ['ASCII without the flag', { name: '', plainName: [...new TextEncoder().encode('a b.txt')] }, 'a b.txt'],
    ] as [string, RawEntry, string][])('reads a name in %s, and extracts the file under it', async (_, entry, path) => {
        const bytes = rawZip([{ ...entry, data: 'hello' }]);
        const result = await inspectZip('x.zip', bytes);
        expect(result.ok && result.entries.map((e) => e.path)).toEqual([path]);
        expect(await listZipPaths(bytes)).toEqual({ ok: true, paths: [path] });
        const file = await extractZipFile(bytes, path);
        expect(file.ok && new TextDecoder().decode(file.data)).toBe('hello');
    });

    it('resolves paths as the archive library does', () => {
        expect(['./a/b.txt', 'a/../b', 'a//b/', '/abs', '../x'].map(resolvePath)).toEqual(['a/b.txt', 'b', 'a/b/', '/abs', 'x']);
    });
});

describe('zip', () => {
    it('records local modification times and keeps the later of two same-named files', async () => {
        const moment = new Date(2024, 0, 15, 9, 30, 20).getTime();
        const archive = await new JSZip()
            .file('a.txt', 'first', { date: localDosDate(moment) })
            .file('a.txt', 'second', { date: localDosDate(moment) })
            .generateAsync({ type: 'uint8array' });
        const records = readZipDirectory(archive)!;
        expect(records).toHaveLength(1);
        expect(records[0]!.time).toEqual({ year: 2024, month: 1, day: 15, hour: 9, minute: 30, second: 20 });
        const listed = await listZipPaths(archive);
        expect(listed).toEqual({ ok: true, paths: ['a.txt'] });
        const content = await extractZipFile(archive, 'a.txt');
        expect(content.ok && new TextDecoder().decode(content.data)).toBe('second');
    });

    it('lists an encrypted archive as encrypted and a broken one as broken', async () => {
        expect(await listZipPaths(rawZip([{ name: 'k', data: 'x', flags: 1 }]))).toEqual({
            ok: false,
            error: '暂不支持加密 ZIP，请先解除密码保护',
        });
        expect(await listZipPaths(new TextEncoder().encode('PK but nothing'))).toEqual({ ok: false, error: 'ZIP 解析失败（可能已损坏）' });
    });
});
