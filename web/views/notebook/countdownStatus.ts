import { dayDiff } from '../dates';

/** A date text without its year: 2026-05-10 reads 05-10. */
export const monthDay = (date: string) => date.slice(5);

/** How a reminder's current or next occurrence stands as of today. */
export function countdownStatusText(
    remindYmd: string,
    endYmd: string | null,
    today: string,
    recurrence: string,
): string {
    if (recurrence === 'once' && (endYmd ?? remindYmd) < today) return '已过期';
    if (endYmd !== null && remindYmd <= today && today <= endYmd) {
        const until = ` · 至 ${monthDay(endYmd)} 截止`;
        return today === remindYmd ? `就是今天${until}` : `进行中${until}`;
    }
    const days = dayDiff(today, remindYmd);
    if (days === 0) return endYmd !== null ? `就是今天 · 至 ${monthDay(endYmd)} 截止` : '就是今天';
    return days > 0 ? `还有 ${days} 天` : '已过期';
}
