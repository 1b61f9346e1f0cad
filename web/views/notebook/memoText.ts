// What the lists show of a memo: its age, a note's title, the order of a list.
import type { Memo } from '../../core/work/types';

const MINUTE_MS = 60_000;

// One formatter for every row: building one per row costs more than the row itself.
let shortDate: Intl.DateTimeFormat | null = null;

/** How long ago a memo was created, as the rows show it; empty when the time does not parse. */
export function relativeCreatedTime(createdAt: unknown, now: Date = new Date()): string {
    const at = typeof createdAt === 'string' ? Date.parse(createdAt) : NaN;
    if (Number.isNaN(at)) return '';
    const minutes = Math.max(0, Math.floor((now.getTime() - at) / MINUTE_MS));
    if (minutes < 1) return '刚刚';
    if (minutes < 60) return `${minutes}分钟前`;
    const hours = Math.floor(minutes / 60);
    if (hours < 24) return `${hours}小时前`;
    const days = Math.floor(hours / 24);
    if (days === 1) return '昨天';
    if (days < 7) return `${days}天前`;
    shortDate ??= new Intl.DateTimeFormat(undefined, { dateStyle: 'short' });
    return shortDate.format(at);
}

/** The first line of a note, trimmed; "未命名" when it is empty. */
export function noteTitle(text: string): string {
    const first = text.split(/\r?\n/, 1)[0]!.trim();
    return first === '' ? '未命名' : first;
}

/** A creation time that does not parse counts as the oldest. */
function createdTime(memo: Memo): number {
    const at = typeof memo.createdAt === 'string' ? Date.parse(memo.createdAt) : NaN;
    return Number.isNaN(at) ? -Infinity : at;
}

/** Open memos before done ones; newer first within each. */
export function sortMemos(memos: readonly Memo[]): Memo[] {
    return memos
        .map((memo) => ({ memo, done: memo.isDone === true, at: createdTime(memo) }))
        .sort((a, b) => {
            if (a.done !== b.done) return a.done ? 1 : -1;
            if (a.at === b.at) return 0;
            return a.at > b.at ? -1 : 1;
        })
        .map(({ memo }) => memo);
}

/** The editable text of a memo. */
export function memoContent(memo: Memo): string {
    return typeof memo.content === 'string' ? memo.content : '';
}
