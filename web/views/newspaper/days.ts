const DAY_MS = 86_400_000;
const DAY_TEXT = /^(\d{4})-(\d{2})-(\d{2})$/;

const shanghaiDay = new Intl.DateTimeFormat('en-CA', {
    timeZone: 'Asia/Shanghai',
    year: 'numeric',
    month: '2-digit',
    day: '2-digit',
});

/** The calendar day of the moment in Asia/Shanghai, as yyyy-mm-dd. */
export function shanghaiToday(now: Date = new Date()): string {
    const parts = shanghaiDay.formatToParts(now);
    const get = (type: string) => parts.find((part) => part.type === type)?.value ?? '';
    return `${get('year')}-${get('month')}-${get('day')}`;
}

function dayNumber(text: string): number | null {
    const match = DAY_TEXT.exec(text.trim());
    if (!match) return null;
    const ms = Date.UTC(Number(match[1]), Number(match[2]) - 1, Number(match[3]));
    return Number.isNaN(ms) ? null : ms / DAY_MS;
}

/** Whole days from the first day to the second, or null when either is not yyyy-mm-dd. */
export function daysBetween(from: string, to: string): number | null {
    const a = dayNumber(from);
    const b = dayNumber(to);
    return a === null || b === null ? null : Math.round(b - a);
}

export function isEditionStale(editionDate: string, maxAgeDays = 1, now: Date = new Date()): boolean {
    const age = daysBetween(editionDate, shanghaiToday(now));
    return age === null || age > maxAgeDays;
}
