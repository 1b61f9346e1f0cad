// The central directory of a ZIP archive read directly: the archive library refuses a whole
// archive holding an encrypted entry, and reads the recorded DOS times as if they were UTC.
import { crc32 } from '../kit/crc32';

export interface DosTime {
    year: number;
    month: number;
    day: number;
    hour: number;
    minute: number;
    second: number;
}

export interface ZipRecord {
    /** The entry's path as the archive library names it. */
    path: string;
    folder: boolean;
    /** Uncompressed size in bytes; 0 for folders. */
    size: number;
    /** The wall-clock time recorded in the archive, or null when it is not a date. */
    time: DosTime | null;
    encrypted: boolean;
}

const CENTRAL = 0x02014b50;
const END = 0x06054b50;
const END64 = 0x06064b50;
const LOCATOR64 = 0x07064b50;

const utf8 = new TextDecoder('utf-8');
const strictUtf8 = new TextDecoder('utf-8', { fatal: true });
const gbk = new TextDecoder('gbk');

/**
 * An entry name from its bytes. With flag bit 11 the archive says UTF-8. Without it the name is
 * in the creating system's code page: GBK from Windows' built-in zipper on Chinese systems; but
 * ASCII, and the UTF-8 some archivers write without the flag, read as UTF-8 when they are valid.
 */
export function decodeZipName(bytes: Uint8Array, utf8Flag: boolean): string {
    if (utf8Flag) return utf8.decode(bytes);
    try {
        return strictUtf8.decode(bytes);
    } catch {
        return gbk.decode(bytes);
    }
}

/** The library's path: "." parts dropped, ".." taking away the part before it. */
export function resolvePath(name: string): string {
    const parts = name.split('/');
    const out: string[] = [];
    parts.forEach((part, index) => {
        if (part === '.' || (part === '' && index !== 0 && index !== parts.length - 1)) return;
        if (part === '..') out.pop();
        else out.push(part);
    });
    return out.join('/');
}

function dosTime(date: number, time: number): DosTime | null {
    const month = (date >> 5) & 15;
    const day = date & 31;
    if (month < 1 || month > 12 || day < 1) return null;
    return { year: (date >> 9) + 1980, month, day, hour: time >> 11, minute: (time >> 5) & 63, second: (time & 31) * 2 };
}

/** The entries of the central directory in order, or null when it cannot be read. */
export function readZipDirectory(bytes: Uint8Array): ZipRecord[] | null {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const u16 = (at: number) => view.getUint16(at, true);
    const u32 = (at: number) => view.getUint32(at, true);
    const u64 = (at: number) => Number(view.getBigUint64(at, true));
    let end = -1;
    for (let at = bytes.length - 22; at >= Math.max(0, bytes.length - 22 - 0xffff); at--) {
        if (u32(at) === END) {
            end = at;
            break;
        }
    }
    if (end < 0) return null;
    let count = u16(end + 10);
    let size = u32(end + 12);
    let offset = u32(end + 16);
    let directoryEnd = end;
    if ((count === 0xffff || size === 0xffffffff || offset === 0xffffffff) && end >= 20 && u32(end - 20) === LOCATOR64) {
        const at = u64(end - 20 + 8);
        if (at + 56 > bytes.length || u32(at) !== END64) return null;
        count = u64(at + 32);
        size = u64(at + 40);
        offset = u64(at + 48);
        directoryEnd = end - 20;
    }
    // bytes in front of the archive (a self-extracting stub) move every offset
    const shift = Math.max(0, directoryEnd - (offset + size));
    let at = offset + shift;
    const records: ZipRecord[] = [];
    for (let i = 0; i < count; i++) {
        if (at + 46 > bytes.length || u32(at) !== CENTRAL) return null;
        const madeBy = u16(at + 4) >> 8;
        const flags = u16(at + 8);
        let uncompressed = u32(at + 24);
        const nameLength = u16(at + 28);
        const extraLength = u16(at + 30);
        const commentLength = u16(at + 32);
        const external = u32(at + 38);
        const nameStart = at + 46;
        const extraStart = nameStart + nameLength;
        if (extraStart + extraLength + commentLength > bytes.length) return null;
        const rawName = bytes.subarray(nameStart, extraStart);
        let name = decodeZipName(rawName, (flags & 0x800) !== 0);
        for (let e = extraStart; e + 4 <= extraStart + extraLength; ) {
            const id = u16(e);
            const length = u16(e + 2);
            const data = e + 4;
            if (id === 0x0001 && uncompressed === 0xffffffff && length >= 8) uncompressed = u64(data);
            if (id === 0x7075 && length >= 5 && bytes[data] === 1 && u32(data + 1) === crc32(rawName)) {
                name = utf8.decode(bytes.subarray(data + 5, data + length));
            }
            e = data + length;
        }
        const folder =
            name.endsWith('/') ||
            (madeBy === 3 ? ((external >>> 16) & 0o170000) === 0o040000 : madeBy === 0 && (external & 0x10) !== 0);
        records.push({
            path: resolvePath(name),
            folder,
            size: folder ? 0 : uncompressed,
            time: dosTime(u16(at + 14), u16(at + 12)),
            encrypted: (flags & 1) === 1,
        });
        at = extraStart + extraLength + commentLength;
    }
    return records;
}
