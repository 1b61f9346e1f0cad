// Digests of a local file: MD5 streamed in 4 MiB slices (so large files never sit in memory
// whole), the SHA digests over the whole file read once.
import { md5 } from 'js-md5';
import { digestBytes } from './digest';

export const FILE_HASH_ALGORITHMS = ['MD5', 'SHA-1', 'SHA-256', 'SHA-512'] as const;
export type FileHashAlgorithm = (typeof FILE_HASH_ALGORITHMS)[number];

export const SLICE_BYTES = 4 * 1024 * 1024;
export const MAX_FILE_BYTES = 512 * 1024 * 1024;
export const SHA_WARNING_BYTES = 256 * 1024 * 1024;
export const FILE_TOO_LARGE = `文件超过 ${MAX_FILE_BYTES / 1024 / 1024}MB，请缩小后再算`;
export const SHA_WARNING = '大文件建议只算 MD5';

/** What hashing needs of a file (a `File` or `Blob` has it). */
export interface HashableFile {
    readonly size: number;
    slice(start: number, end: number): { arrayBuffer(): Promise<ArrayBuffer> };
    arrayBuffer(): Promise<ArrayBuffer>;
}

export interface FileHashResult {
    algorithm: FileHashAlgorithm;
    hex: string;
    /** Rounded milliseconds. */
    ms: number;
}

/** The check before hashing: a message that stops it, or null. */
export function fileHashRefusal(file: { size: number } | null, selected: readonly string[]): string | null {
    if (!file) return '请先选择文件';
    if (selected.length === 0) return '请至少选择一种算法';
    if (file.size > MAX_FILE_BYTES) return FILE_TOO_LARGE;
    return null;
}

export function fileHashWarning(size: number, selected: readonly string[]): string {
    return size > SHA_WARNING_BYTES && selected.some((a) => a !== 'MD5') ? SHA_WARNING : '';
}

/** MD5 over slices, reporting bytes read / size (1 for an empty file) after each slice. */
export async function md5OfFile(
    file: HashableFile,
    onProgress: (fraction: number) => void,
    sliceBytes = SLICE_BYTES,
): Promise<string> {
    const hasher = md5.create();
    if (file.size === 0) onProgress(1);
    const read = (offset: number) => file.slice(offset, Math.min(file.size, offset + sliceBytes)).arrayBuffer();
    // The next slice is read while this one is hashed; at most two slices are held.
    let next = file.size > 0 ? read(0) : null;
    for (let offset = 0; next; offset += sliceBytes) {
        const slice = await next;
        const end = Math.min(file.size, offset + sliceBytes);
        next = end < file.size ? read(end) : null;
        hasher.update(new Uint8Array(slice));
        onProgress(end / file.size);
    }
    return hasher.hex();
}

/**
 * Every selected algorithm in selection order. A read failure rejects with the reader's own
 * error; `now` gives milliseconds for the timings.
 */
export async function hashFile(
    file: HashableFile,
    selected: readonly FileHashAlgorithm[],
    onProgress: (fraction: number) => void,
    now: () => number = () => performance.now(),
): Promise<FileHashResult[]> {
    const results: FileHashResult[] = [];
    let whole: Promise<Uint8Array> | null = null;
    for (const algorithm of selected) {
        const start = now();
        let hex: string;
        if (algorithm === 'MD5') {
            hex = await md5OfFile(file, onProgress);
        } else {
            whole ??= file.arrayBuffer().then((buffer) => new Uint8Array(buffer));
            hex = await digestBytes(algorithm, await whole);
        }
        results.push({ algorithm, hex, ms: Math.round(now() - start) });
    }
    return results;
}

/** The reader's error as the error line shows it. */
export function readErrorText(error: unknown): string {
    const message = (error as { message?: unknown } | null)?.message;
    if (typeof message === 'string' && message !== '') return message;
    if (typeof error === 'string' && error !== '') return error;
    return '文件读取失败';
}
