// Byte counts as the tools write them.

/** Kilobytes of 1,024 bytes with `decimals` decimals, without the unit. */
export const kilobytes = (bytes: number, decimals = 0): string => (bytes / 1024).toFixed(decimals);

/**
 * "-" for what is no size; below 1,024 bytes "N B", below 1 MiB KB with one decimal, then MB
 * with two decimals, and GB with two from 1 GiB unless the tool's largest unit is MB.
 */
export function formatByteSize(bytes: number, largest: 'MB' | 'GB' = 'GB'): string {
    if (!Number.isFinite(bytes) || bytes < 0) return '-';
    if (bytes < 1024) return `${bytes} B`;
    if (bytes < 1024 ** 2) return `${kilobytes(bytes, 1)} KB`;
    if (largest === 'MB' || bytes < 1024 ** 3) return `${(bytes / 1024 ** 2).toFixed(2)} MB`;
    return `${(bytes / 1024 ** 3).toFixed(2)} GB`;
}
