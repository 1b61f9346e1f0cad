import { describe, expect, it } from 'vitest';
import { cronFieldMatches, cronMatches, formatLocalTime, nextCronRun } from './cronEngine';
import { buildCron, explainCronFields, nextRuns, readCron, type CronFields } from './cronText';

const local = (y: number, mo: number, d: number, h = 0, mi = 0, s = 0) => new Date(y, mo - 1, d, h, mi, s);
const at = (date: Date) => ({
    minute: date.getMinutes(),
    hour: date.getHours(),
    day: date.getDate(),
    month: date.getMonth() + 1,
    weekday: date.getDay(),
});
const next = (expression: string, start: Date) => {
    const run = nextCronRun(expression, start);
    return run && formatLocalTime(run);
};

describe('cron fields', () => {
    it.each([
        ['*/15', [0, 15, 30, 45], [5, 59]],
        ['10-30/10', [10, 20, 30], [0, 15, 40]],
        ['5/15', [5], [20, 35]],
        ['1,3, 5', [1, 3, 5], [2, 4]],
        ['*', [0, 59], []],
        // bounds and steps are runs of digits: nothing empty or signed reads as 0
        ['', [], [0]],
        ['1,,2', [1, 2], [0]],
        ['-5', [], [0, 5]],
        ['*/0', [], [0]],
        ['*/', [], [0]],
        ['5-', [], [0, 5]],
        ['a', [], [0]],
        ['*/1.5', [], [0, 3]],
    ])('%j matches %j and not %j', (field, yes, no) => {
        for (const v of yes) expect(cronFieldMatches(field, v, 0, 59)).toBe(true);
        for (const v of no) expect(cronFieldMatches(field, v, 0, 59)).toBe(false);
    });

    it('lets either restricted day field suffice and the other decide alone', () => {
        const friday13 = at(local(2026, 2, 13));
        const friday20 = at(local(2026, 2, 20));
        const monday13 = at(local(2026, 4, 13));
        const tuesday14 = at(local(2026, 4, 14));
        const both = ['0', '0', '13', '*', '5'];
        expect([friday13, friday20, monday13, tuesday14].map((t) => cronMatches(both, t))).toEqual([true, true, true, false]);
        expect(cronMatches(['0', '0', '13', '*', '*'], friday20)).toBe(false);
        expect(cronMatches(['0', '0', '*', '*', '5'], monday13)).toBe(false);
        // */1 is a restriction, so it alone lets every day through
        expect(cronMatches(['0', '0', '*/1', '*', '1'], tuesday14)).toBe(true);
        // 7 is Sunday too
        expect(cronMatches(['0', '0', '*', '*', '7'], at(local(2026, 3, 1)))).toBe(true);
        expect(cronMatches(['0', '0', '*', '*', '7'], at(local(2026, 3, 2)))).toBe(false);
    });
});

describe('next cron run', () => {
    it.each([
        ['0 9 * * 1', local(2026, 3, 2, 8, 59, 30), '2026-03-02 09:00:00'],
        ['0 9 * * 1', local(2026, 3, 2, 9, 0, 0), '2026-03-09 09:00:00'],
        ['*/15 * * * *', local(2026, 12, 31, 23, 50), '2027-01-01 00:00:00'],
        ['0 0 29 2 *', local(2026, 1, 1), null],
        ['0 0 31 2 *', local(2026, 1, 1), null],
        [' 0  0  1 1 * ', local(2026, 6, 1), '2027-01-01 00:00:00'],
        ['0 0 * *', local(2026, 1, 1), null],
        ['0 0 * * * * *', local(2026, 1, 1), null],
        ['0 0 1 1 mon', local(2026, 1, 1), '2027-01-01 00:00:00'],
    ])('%j after %s is %s', (expression, start, expected) => {
        expect(next(expression, start)).toBe(expected);
    });

    it('finds a second of the next minute, never of the current one', () => {
        expect(next('30 * * * * *', local(2026, 5, 1, 10, 0, 10))).toBe('2026-05-01 10:01:30');
        expect(next('15,45 */2 * * * *', local(2026, 5, 1, 10, 0, 50))).toBe('2026-05-01 10:02:15');
        // a seconds field that never matches scans the year and finds nothing
        expect(next('60 * * * * *', local(2026, 5, 1))).toBeNull();
        expect(next('0 0 0 31 2 *', local(2026, 5, 1))).toBeNull();
    });

    it('walks real minutes across daylight-saving changes', () => {
        // Where 02:30 is skipped on that day (America/New_York), the next one is a day later.
        const skipped = local(2026, 3, 8, 2, 30).getHours() !== 2;
        expect(next('30 2 * * *', local(2026, 3, 8))).toBe(skipped ? '2026-03-09 02:30:00' : '2026-03-08 02:30:00');
        // Where 01:30 happens twice (the clocks go back), both are runs.
        const first = nextCronRun('30 1 * * *', local(2026, 11, 1))!;
        expect(formatLocalTime(first)).toBe('2026-11-01 01:30:00');
        const repeated = new Date(first.getTime() + 3_600_000).getHours() === 1;
        const second = nextCronRun('30 1 * * *', first)!;
        expect(second.getTime() - first.getTime()).toBe(repeated ? 3_600_000 : 86_400_000);
    });

    it('writes local time with every part padded', () => {
        expect(formatLocalTime(local(2026, 1, 2, 3, 4, 5))).toBe('2026-01-02 03:04:05');
    });
});

describe('cron tool', () => {
    it('gives the next run and reads the last five fields', () => {
        expect(readCron('0 9 * * 1', local(2026, 3, 2, 8, 59, 30))).toEqual({
            next: '下次执行 2026-03-02 09:00:00（本地时间）',
            lines: ['分：0', '时：9', '日：每一天', '月：每一月', '周：周一'],
        });
        expect(readCron('5 */10 */2 1,15 */3 0,6,x', local(2026, 1, 1))!.lines).toEqual([
            '分：每 10 分钟',
            '时：每 2 小时',
            '日：1,15',
            '月：每 3 个月',
            '周：周日、周六、周x',
        ]);
        expect(readCron('0 0 31 2 *', local(2026, 1, 1))!.next).toBe('下次执行 一年内没有（本地时间）');
        expect(readCron('* * *', local(2026, 1, 1))).toBeNull();
    });
});

describe('cron builder', () => {
    const fields = (text: string) => text.split(' ') as unknown as CronFields;

    it.each([
        ['60 * * * *', '分钟须在 0–59（当前 60）'],
        ['0 5-1 * * *', '小时区间须在 0–23'],
        ['  * * * *', '分钟不能为空'],
        ['0 1,,2 * * *', '小时含空项'],
        ['0 9 */0 * *', '日步长无效'],
        ['0 9 1-x/2 * *', '日区间须在 1–31'],
        ['0 9 * 13 *', '月须在 1–12（当前 13）'],
        ['0 9 * * 8', '星期须在 0–7（当前 8）'],
        // fields are checked in order, so the minute's fault is shown first
        ['x 99 * * *', '分钟须在 0–59（当前 x）'],
        // within a field an empty item is found before a bad step
        ['*/0,,1 * * * *', '分钟含空项'],
    ])('refuses %j with %j', (text, error) => {
        expect(buildCron(fields(text))).toEqual({ ok: false, error });
    });

    it.each([
        ['0 9 * * 1-5', '09:00 · 周一至周五'],
        ['*/15 * * * *', '每 15 分钟'],
        ['30 8 * * 1,3', '08:30 · 周一、周三'],
        ['* * * * *', '每分钟'],
        ['0 * * * *', '每小时的第 0 分 · 每天'],
        ['0 9 1 * *', '09:00 · 每月 1 日'],
        ['0 9 * 6 *', '09:00 · 6 月'],
        ['0 9 * * 6-7,2', '09:00 · 周六至周日、周二'],
    ])('explains %j as %j', (text, explanation) => {
        const built = buildCron(fields(text));
        expect(built).toEqual({ ok: true, expression: text });
        expect(explainCronFields(fields(text))).toBe(explanation);
    });

    it('lists five runs, each after the one before, and fewer when they run out', () => {
        expect(nextRuns('0 9 * * 1-5', local(2026, 1, 1, 12)).map((run) => run.text)).toEqual([
            '2026-01-02 09:00:00',
            '2026-01-05 09:00:00',
            '2026-01-06 09:00:00',
            '2026-01-07 09:00:00',
            '2026-01-08 09:00:00',
        ]);
        // 29 February comes once within the next year
        expect(nextRuns('0 0 29 2 *', local(2027, 6, 1))).toEqual([
            { at: local(2028, 2, 29).getTime(), text: '2028-02-29 00:00:00' },
        ]);
    });

    // Every minute whose local time matches, found one by one in epoch time: what the runs must be.
    const matchingMinutes = (expression: string, start: Date, count: number) => {
        const fields = expression.split(' ');
        const found: number[] = [];
        const first = Math.floor(start.getTime() / 60_000) * 60_000 + 60_000;
        for (let ms = first; found.length < count; ms += 60_000) {
            if (cronMatches(fields, at(new Date(ms)))) found.push(ms);
        }
        return found;
    };

    describe.each([
        ['30 1 * * *', local(2026, 10, 31, 12)],
        ['*/30 * * * *', local(2026, 11, 1, 0, 40)],
        ['0,30 1,2 * * *', local(2026, 11, 1)],
        ['*/30 * * * *', local(2026, 3, 8, 1, 10)],
        ['30 2 * * *', local(2026, 3, 7, 12)],
        ['0 * * * *', local(2026, 10, 25, 0, 30)],
    ])('%j from %s, across the daylight-saving changes of the zone', (expression, start) => {
        it('lists every matching minute once, in order, and never loops', () => {
            const runs = nextRuns(expression, start);
            expect(runs.map((run) => run.at)).toEqual(matchingMinutes(expression, start, 5));
            expect(runs.map((run) => run.text)).toEqual(runs.map((run) => formatLocalTime(new Date(run.at))));
        });
    });

    const newYork = Intl.DateTimeFormat().resolvedOptions().timeZone === 'America/New_York';

    it.runIf(newYork)('gives the runs of both passes of the repeated hour in New York, and skips the lost one', () => {
        const texts = (expression: string, start: Date) => nextRuns(expression, start).map((run) => run.text);
        expect(texts('30 1 * * *', local(2026, 10, 31, 12))).toEqual([
            '2026-11-01 01:30:00',
            '2026-11-01 01:30:00',
            '2026-11-02 01:30:00',
            '2026-11-03 01:30:00',
            '2026-11-04 01:30:00',
        ]);
        expect(texts('*/30 * * * *', local(2026, 11, 1, 0, 40))).toEqual([
            '2026-11-01 01:00:00',
            '2026-11-01 01:30:00',
            '2026-11-01 01:00:00',
            '2026-11-01 01:30:00',
            '2026-11-01 02:00:00',
        ]);
        expect(texts('*/30 * * * *', local(2026, 3, 8, 1, 10))).toEqual([
            '2026-03-08 01:30:00',
            '2026-03-08 03:00:00',
            '2026-03-08 03:30:00',
            '2026-03-08 04:00:00',
            '2026-03-08 04:30:00',
        ]);
        // a start inside the second pass goes on from there, seconds field included
        const secondPass = new Date(Date.UTC(2026, 10, 1, 6, 30, 20));
        expect(formatLocalTime(secondPass)).toBe('2026-11-01 01:30:20');
        expect(nextCronRun('10 * * * * *', secondPass)!.getTime()).toBe(Date.UTC(2026, 10, 1, 6, 31, 10));
    });
});
