/** The current time as the store writes it into records: ISO 8601, UTC, milliseconds. */
export function nowIso(): string {
    return new Date().toISOString();
}

export function splitLocalDate(date: Date): { year: number; month: number; day: number } {
    return { year: date.getFullYear(), month: date.getMonth() + 1, day: date.getDate() };
}

export function formatIsoDate(parts: { year: number; month: number; day: number }): string {
    const pad = (n: number) => String(n).padStart(2, '0');
    return `${parts.year}-${pad(parts.month)}-${pad(parts.day)}`;
}

/** The local calendar date as yyyy-mm-dd. */
export function localToday(date: Date = new Date()): string {
    return formatIsoDate(splitLocalDate(date));
}
