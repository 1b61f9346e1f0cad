import type JSZip from 'jszip';
import { fail, ok, type ToolResult } from '../kit/types';
import { decodeZipName, readZipDirectory, type DosTime, type ZipRecord } from './zipDirectory';

export const ZIP_UNREADABLE = 'ZIP 解析失败（可能已损坏）';
export const ZIP_ENCRYPTED = '暂不支持加密 ZIP，请先解除密码保护';

const loadJsZip = async () => (await import('jszip')).default;

const startsWithPk = (bytes: Uint8Array) => bytes[0] === 0x50 && bytes[1] === 0x4b;

export function dosTimeText(time: DosTime): string {
    return new Date(time.year, time.month - 1, time.day, time.hour, time.minute, time.second).toLocaleString();
}

async function open(bytes: Uint8Array): Promise<JSZip | null> {
    try {
        const JSZip = await loadJsZip();
        // The library's names must be the directory's, or a listed file could not be found. It
        // asks only for names without the UTF-8 flag, as bytes in a Uint8Array where one exists.
        return await JSZip.loadAsync(bytes, {
            checkCRC32: false,
            decodeFileName: (name) => decodeZipName(name as Uint8Array, false),
        });
    } catch {
        return null;
    }
}

/**
 * The archive's entries as the library can read it; an archive it refuses but whose directory
 * shows an encrypted entry is reported as encrypted.
 */
async function readArchive(bytes: Uint8Array): Promise<ToolResult<{ records: ZipRecord[]; zip: JSZip | null }>> {
    const records = readZipDirectory(bytes);
    const zip = await open(bytes);
    if (!records) return fail(ZIP_UNREADABLE);
    if (!zip && !records.some((record) => record.encrypted)) return fail(ZIP_UNREADABLE);
    return ok({ records, zip });
}

export interface ZipInspection {
    entries: ZipRecord[];
    fileCount: number;
    totalSize: number;
}

const collator = new Intl.Collator();

export async function inspectZip(name: string, bytes: Uint8Array): Promise<ToolResult<ZipInspection>> {
    if (!name.toLowerCase().endsWith('.zip') && !startsWithPk(bytes)) return fail('请选择 .zip 文件');
    if (bytes.length >= 4 && !startsWithPk(bytes)) return fail('不是有效的 ZIP 文件');
    const read = await readArchive(bytes);
    if (!read.ok) return read;
    const entries = [...read.records].sort((a, b) => collator.compare(a.path, b.path));
    if (entries.length === 0) return fail('这是空的 ZIP');
    const files = entries.filter((entry) => !entry.folder);
    if (files.length === 0) return fail('ZIP 内没有文件');
    if (entries.some((entry) => entry.encrypted)) return fail(ZIP_ENCRYPTED);
    return ok({ entries, fileCount: files.length, totalSize: files.reduce((sum, file) => sum + file.size, 0) });
}

/** One file of the archive, read afresh from its bytes. */
export async function extractZipFile(bytes: Uint8Array, path: string): Promise<ToolResult<{ data: Uint8Array }>> {
    const records = readZipDirectory(bytes);
    if (records?.some((record) => record.path === path && record.encrypted)) return fail('暂不支持加密 ZIP');
    const zip = await open(bytes);
    if (!zip) return fail('ZIP 解析失败');
    const entry = zip.file(path) ?? zip.files[path];
    if (!entry || entry.dir) return fail('未找到该文件');
    try {
        return ok({ data: await entry.async('uint8array') });
    } catch {
        return fail('无法解压该文件（可能已加密）');
    }
}

/** The paths of every entry (folders too), in the archive's order. */
export async function listZipPaths(bytes: Uint8Array): Promise<ToolResult<{ paths: string[] }>> {
    const read = await readArchive(bytes);
    if (!read.ok) return read;
    if (read.records.some((record) => record.encrypted)) return fail(ZIP_ENCRYPTED);
    return ok({ paths: read.records.map((record) => record.path) });
}

/**
 * The library writes the DOS time from a date's UTC fields: a date moved by the zone offset
 * makes it record the local time of the modification.
 */
export function localDosDate(lastModified: number): Date {
    const moment = new Date(lastModified);
    return new Date(lastModified - moment.getTimezoneOffset() * 60_000);
}

/** Files stored (not compressed) under their names; a later file of the same name wins. */
export async function packZip(files: readonly File[]): Promise<Blob> {
    const JSZip = await loadJsZip();
    const zip = new JSZip();
    for (const file of files) zip.file(file.name, file, { date: localDosDate(file.lastModified) });
    return zip.generateAsync({ type: 'blob', mimeType: 'application/zip' });
}

/** The last segment of a path: the name an extracted file is saved under. */
export const lastSegment = (path: string) => path.split('/').filter(Boolean).pop() ?? path;
