import { describe, expect, it } from 'vitest';
import { ageOn } from './age';
import { describeDateGap, describeWeekQuarter, shiftDate } from './calendar';
import { describeMomentGap, zoneClock } from './dateTimezone';
import { lunarToSolar, solarToLunar } from './lunarCalendar';
import { formatTimer, initialTimer, isRunning, timerReducer, timerSeconds, untilNextChange, type TimerAction, type TimerState } from './timer';
import { batchAsTsv, convertBatch, DATE_SAMPLE, TIMESTAMP_SAMPLE } from './tsBatch';
import { mergeSlots, planMeeting, readClock, type MeetingInput } from './tzMeeting';
import { checkDay, countRange } from './workday';
import { formatInZone, instantOfWallTime, wallTimeIn } from './zoned';

const wall = (year: number, month: number, day: number, hour = 0, minute = 0) => ({
    year,
    month,
    day,
    hour,
    minute,
    second: 0,
});

describe('time zones', () => {
    it('reads wall time in a zone, midnight as 00', () => {
        expect(formatInZone(Date.UTC(2023, 10, 14, 16), 'Asia/Shanghai')).toBe('2023-11-15 00:00:00');
        expect(formatInZone(Date.UTC(2023, 10, 14, 16), 'UTC')).toBe('2023-11-14 16:00:00');
        expect(wallTimeIn(Date.UTC(2026, 6, 1, 12), 'America/New_York')).toEqual(wall(2026, 7, 1, 8));
    });

    it('finds the instant of a wall time, on daylight-saving days too', () => {
        expect(instantOfWallTime(wall(2026, 7, 1, 9), 'Asia/Shanghai')).toBe(Date.UTC(2026, 6, 1, 1));
        expect(instantOfWallTime(wall(2026, 7, 1, 9), 'Europe/London')).toBe(Date.UTC(2026, 6, 1, 8));
        expect(instantOfWallTime(wall(2026, 1, 1, 9), 'Europe/London')).toBe(Date.UTC(2026, 0, 1, 9));
        // 03:30 exists on the spring-forward day, just after the gap
        expect(instantOfWallTime(wall(2026, 3, 8, 3, 30), 'America/New_York')).toBe(Date.UTC(2026, 2, 8, 7, 30));
        const ambiguous = instantOfWallTime(wall(2026, 11, 1, 1, 30), 'America/New_York');
        expect([Date.UTC(2026, 10, 1, 5, 30), Date.UTC(2026, 10, 1, 6, 30)]).toContain(ambiguous);
    });
});

describe('ts-batch', () => {
    it('converts each non-blank timestamp line into UTC, Shanghai and ISO', () => {
        const rows = convertBatch(`${TIMESTAMP_SAMPLE}\n\n  \n 172689000 \nabc\n-1000000000`, 'timestamp');
        expect(rows).toEqual([
            {
                raw: '1700000000',
                ok: true,
                type: '秒',
                seconds: 1700000000,
                millis: 1700000000000,
                utc: '2023-11-14 22:13:20',
                shanghai: '2023-11-15 06:13:20',
                iso: '2023-11-14T22:13:20.000Z',
            },
            expect.objectContaining({ raw: '1700000000000', type: '毫秒', shanghai: '2023-11-15 06:13:20' }),
            { raw: '172689000', ok: false, error: '须为 10 位秒或 13 位毫秒' },
            { raw: 'abc', ok: false, error: '不是数字时间戳' },
            expect.objectContaining({ raw: '-1000000000', type: '秒', utc: '1938-04-24 22:13:20' }),
        ]);
        expect(batchAsTsv(rows.slice(0, 3), 'timestamp')).toBe(
            [
                '原始值\t类型\tUTC\t本地(Asia/Shanghai)\tISO 8601',
                '1700000000\t秒\t2023-11-14 22:13:20\t2023-11-15 06:13:20\t2023-11-14T22:13:20.000Z',
                '1700000000000\t毫秒\t2023-11-14 22:13:20\t2023-11-15 06:13:20\t2023-11-14T22:13:20.000Z',
                '172689000\t错误\t\t\t须为 10 位秒或 13 位毫秒',
            ].join('\n'),
        );
        expect(convertBatch(' \n', 'timestamp')).toEqual([]);
    });

    it('reads date lines as local time unless they carry a zone', () => {
        const rows = convertBatch(`${DATE_SAMPLE}\n2023-11-14T22:13:20Z\n2023-11-15\nNov 15 2023 06:13:20 GMT+0800\n不是日期`, 'date');
        const local = new Date(2023, 10, 15, 6, 13, 20).getTime();
        expect(rows.map((r) => (r.ok ? [r.type, r.millis] : [r.error]))).toEqual([
            ['日期', local],
            ['日期', 1700000000000],
            ['日期', Date.UTC(2023, 10, 15)],
            ['日期', 1700000000000],
            ['日期格式不正确'],
        ]);
        expect(batchAsTsv(rows.slice(1, 2).concat(rows.slice(4)), 'date')).toBe(
            [
                '原始值\t类型\t秒\t毫秒\tUTC\t本地(Asia/Shanghai)\tISO 8601',
                '2023-11-14T22:13:20Z\t日期\t1700000000\t1700000000000\t2023-11-14 22:13:20\t2023-11-15 06:13:20\t2023-11-14T22:13:20.000Z',
                '不是日期\t错误\t\t\t\t\t日期格式不正确',
            ].join('\n'),
        );
    });
});

describe('tz-meeting', () => {
    const plan = (input: Partial<MeetingInput>) => {
        const result = planMeeting({
            date: '2026-07-15',
            time: '9:00',
            workStart: '09:00',
            workEnd: '18:00',
            cityIds: ['beijing', 'london', 'newyork'],
            ...input,
        });
        if (!result.ok) throw new Error(result.error);
        return result;
    };

    it('finds no full slot for Beijing, London and New York in summer; partial slots need 2 of 3', () => {
        const summer = plan({});
        expect(summer.rows).toEqual([
            { label: '北京', local: '2026-07-15 09:00', relative: '当天' },
            { label: '伦敦', local: '2026-07-15 02:00', relative: '当天' },
            { label: '纽约', local: '2026-07-14 21:00', relative: '前一天' },
        ]);
        expect(summer.full).toEqual([]);
        expect(summer.quorum).toBe(2);
        // Beijing 16:00–18:00 is London 09:00–11:00; London 14:00–18:00 is New York 09:00–13:00
        expect(summer.partial.map((s) => `${s.start}–${s.end} ${s.outside.join()}`)).toEqual([
            '00:00–00:30 北京',
            '00:30–01:00 北京',
            '16:00–16:30 纽约',
            '16:30–17:00 纽约',
            '17:00–17:30 纽约',
            '17:30–18:00 纽约',
            '21:00–21:30 北京',
            '21:30–22:00 北京',
            '22:00–22:30 北京',
            '22:30–23:00 北京',
            '23:00–23:30 北京',
            '23:30–00:00 北京',
        ]);
        expect(summer.summary).toEqual({
            heading: '无完全共同时段；以下为 ≥ 2/3 城市重合（共 12 段）',
            items: expect.arrayContaining(['16:00–16:30 · 不在：纽约', '23:30–00:00 · 不在：北京']),
        });
        expect(summer.copy).toBe(
            [
                '会议建议（基准 2026-07-15 09:00 北京时间）',
                '北京：2026-07-15 09:00',
                '伦敦：2026-07-15 02:00',
                '纽约：2026-07-14 21:00（前一天）',
                '部分重合（≥ 2/3 城市）：',
                '  00:00–01:00（不在：北京）',
                '  16:00–18:00（不在：纽约）',
                '  21:00–00:00（不在：北京）',
            ].join('\n'),
        );
    });

    it('lists the working hours of a single city as full slots and never partial ones', () => {
        const one = plan({ cityIds: ['tokyo'], time: '23:30' });
        expect(one.rows).toEqual([{ label: '东京', local: '2026-07-16 00:30', relative: '后一天' }]);
        expect(one.partial).toEqual([]);
        // Tokyo 09:00–18:00 is Beijing 08:00–17:00
        expect(mergeSlots(one.full).map((s) => `${s.start}–${s.end}`)).toEqual(['08:00–17:00']);
        expect(one.summary.heading).toBe('共同工作空档（全部城市）');
        expect(one.copy.split('\n').slice(-2)).toEqual(['共同工作空档（全部城市）：', '  08:00–17:00']);
    });

    it('wraps a working window past midnight', () => {
        const night = plan({ cityIds: ['beijing'], workStart: '22:00', workEnd: '06:00' });
        const starts = night.full.map((s) => s.start);
        expect(starts).toContain('23:00');
        expect(starts).toContain('05:30');
        expect(starts).not.toContain('06:00');
        expect(starts).not.toContain('21:30');
        expect(mergeSlots(night.full).map((s) => `${s.start}–${s.end}`)).toEqual(['00:00–06:00', '22:00–00:00']);
    });

    it('says so when no two cities overlap', () => {
        const apart = plan({ cityIds: ['beijing', 'newyork'], workStart: '09:00', workEnd: '12:00' });
        expect(apart.summary).toEqual({ heading: '无完全共同时段', items: ['当日无可用重合时段'] });
        expect(apart.copy.split('\n').at(-1)).toBe('当日无可用重合时段');
    });

    it('counts days before and after the base day', () => {
        const rows = plan({ cityIds: ['sydney', 'la', 'saopaulo'], time: '0:00' }).rows;
        expect(rows.map((r) => r.relative)).toEqual(['当天', '前一天', '前一天']);
    });

    it.each([
        [{ date: '2026-02-30' }, '请输入有效日期（YYYY-MM-DD）'],
        [{ date: '2026-7-15' }, '请输入有效日期（YYYY-MM-DD）'],
        [{ time: '24:00' }, '请输入有效基准时间（HH:mm）'],
        [{ time: '9:5' }, '请输入有效基准时间（HH:mm）'],
        [{ workEnd: '18:60' }, '请输入有效工作时段'],
        [{ workStart: '9:00', workEnd: '09:00' }, '工作时段起止不能相同'],
        [{ cityIds: [] }, '请至少选择一个城市'],
        [{ date: 'x', time: 'y', cityIds: [] }, '请输入有效日期（YYYY-MM-DD）'],
    ])('refuses %j with %j', (input, error) => {
        expect(
            planMeeting({ date: '2026-07-15', time: '09:00', workStart: '09:00', workEnd: '18:00', cityIds: ['beijing'], ...input }),
        ).toEqual({ ok: false, error });
    });

    it('reads clock times H:MM and HH:MM', () => {
        expect([readClock('9:05'), readClock(' 23:59 '), readClock('123:00'), readClock('12:5')]).toEqual([545, 1439, null, null]);
    });
});

describe('date arithmetic on calendar days', () => {
    it.each([
        ['2026-10-16', 7, '2026-10-23'],
        ['2026-10-16', -16, '2026-09-30'],
        ['2026-03-07', 1, '2026-03-08'],
        ['2026-03-08', 1, '2026-03-09'],
        ['2026-11-01', 1, '2026-11-02'],
        ['2024-02-28', 366, '2025-02-28'],
        ['2026-10-16', 2.7, '2026-10-18'],
        ['2026-02-30', 1, '日期不对'],
        ['', 1, '日期不对'],
        ['2026-10-16', Number.NaN, '日期不对'],
        ['2026-10-16', 1e12, '日期不对'],
    ])('%s plus %d days is %s', (date, days, shifted) => {
        expect(shiftDate(date, days)).toBe(shifted);
    });

    it.each([
        ['2026-01-01', '2026-10-16', '相差 288 天（约 41.1 周）'],
        ['2026-03-01', '2026-04-01', '相差 31 天（约 4.4 周）'],
        ['2026-11-02', '2026-10-31', '相差 -2 天（约 -0.3 周）'],
        ['2026-01-01', 'x', '日期不对'],
    ])('from %s to %s: %s', (start, end, text) => {
        expect(describeDateGap(start, end)).toBe(text);
    });

    it.each([
        ['2027-01-01', '2026 年第 53 周，第 1 季度'],
        ['2026-10-16', '2026 年第 42 周，第 4 季度'],
        ['2024-12-30', '2025 年第 1 周，第 4 季度'],
        ['2021-01-03', '2020 年第 53 周，第 1 季度'],
        ['2026-01-01', '2026 年第 1 周，第 1 季度'],
        ['2026-06-30', '2026 年第 27 周，第 2 季度'],
        ['2026-13-01', '日期不对'],
    ])('%s is in %s', (date, text) => {
        expect(describeWeekQuarter(date)).toBe(text);
    });
});

describe('age', () => {
    it.each([
        ['2000-02-29', '2001-02-28', 1, 2, 365, '2002-02-28（星期四），还有 365 天'],
        ['2000-02-29', '2001-02-27', 0, 2, 364, '2001-02-28（星期三），还有 1 天'],
        ['2000-02-29', '2004-02-29', 4, 5, 1461, '2005-02-28（星期一），还有 365 天'],
        ['1990-05-20', '2026-10-26', 36, 37, 13308, '2027-05-20（星期四），还有 206 天'],
        ['2026-10-26', '2026-10-26', 0, 1, 0, '2027-10-26（星期二），还有 365 天'],
    ])('born %s, on %s', (birth, base, years, nominal, daysLived, nextBirthday) => {
        expect(ageOn(birth, base)).toEqual({ ok: true, years, nominal, daysLived, nextBirthday });
    });

    it.each([
        ['2001-02-29', '2026-01-01', '出生日期无效'],
        ['2000-01-01', '2026/01/01', '基准日期无效'],
        ['2026-01-02', '2026-01-01', '基准日早于出生日，尚未出生'],
    ])('born %s, on %s: %s', (birth, base, error) => {
        expect(ageOn(birth, base)).toEqual({ ok: false, error });
    });
});

describe('workday', () => {
    it.each([
        ['2026-10-01', true, '非工作日 · 法定假日', '2026-10-01 · 非工作日 · 法定假日 · 关联 国庆节'],
        ['2026-02-14', true, '是工作日 · 调休上班', '2026-02-14 · 工作日 · 调休上班 · 关联 春节'],
        ['2026-02-14', false, '非工作日 · 调休上班', '2026-02-14 · 非工作日 · 调休上班 · 关联 春节'],
        ['2026-06-13', true, '非工作日 · 周末', '2026-06-13 · 非工作日 · 周末'],
        ['2026-06-15', true, '是工作日 · 工作日', '2026-06-15 · 工作日 · 工作日'],
        [
            '2030-06-15',
            true,
            '非工作日 · 周末',
            '2030-06-15 · 非工作日 · 周末 · 该年放假安排未收录，暂按周一至周五计算',
        ],
        [
            '2030-01-01',
            true,
            '是工作日 · 工作日',
            '2030-01-01 · 工作日 · 工作日 · 该年放假安排未收录，暂按周一至周五计算',
        ],
    ])('%s (adjusted days count: %s) is %s', (date, adjusted, headline, copy) => {
        const day = checkDay(date, adjusted);
        expect(day.ok && [day.headline, day.copy]).toEqual([headline, copy]);
    });

    it.each(['2026-02-30', '2026-2-3', ''])('refuses the date %j', (date) => {
        expect(checkDay(date, true)).toEqual({ ok: false, error: '请输入有效日期（YYYY-MM-DD）' });
    });

    it('counts a range with its holidays and adjusted workdays', () => {
        const golden = countRange('2026-10-01', '2026-10-11', true);
        expect(golden).toMatchObject({ ok: true, workdays: 3, restDays: 8, note: null });
        expect(golden.ok && golden.holidays.map((h) => h.date)).toEqual([
            '2026-10-01',
            '2026-10-02',
            '2026-10-03',
            '2026-10-04',
            '2026-10-05',
            '2026-10-06',
            '2026-10-07',
        ]);
        expect(golden.ok && golden.adjusted).toEqual([{ date: '2026-10-10', related: '国庆节' }]);
        expect(golden.ok && golden.copy.split('\n')).toEqual([
            '2026-10-01 → 2026-10-11',
            '工作日 3',
            '休息日 8',
            '假日：2026-10-01国庆节、2026-10-02国庆节、2026-10-03国庆节、2026-10-04国庆节、2026-10-05国庆节、2026-10-06国庆节、2026-10-07国庆节',
            '调休：2026-10-10',
        ]);
        expect(countRange('2026-10-01', '2026-10-11', false)).toMatchObject({ workdays: 2, restDays: 9 });
    });

    it('falls back to Monday–Friday for years without a schedule, one note per year', () => {
        const range = countRange('2026-12-31', '2028-01-03', true);
        expect(range).toMatchObject({
            ok: true,
            note: '2027年放假安排未收录，暂按周一至周五计算；2028年放假安排未收录，暂按周一至周五计算',
            holidays: [],
            adjusted: [],
        });
        // 2027: 261 weekdays; 2026-12-31 is a Thursday; 2028-01-03 a Monday
        expect(range.ok && [range.workdays, range.restDays]).toEqual([263, 106]);
        expect(range.ok && range.copy.split('\n').at(-1)).toBe(range.ok && range.note);
    });

    it.each([
        ['2026-10-11', '2026-10-01', '起始日期不能晚于结束日期'],
        ['2026-10-01', '2026-10-32', '请输入有效的起止日期（YYYY-MM-DD）'],
    ])('refuses %s → %s', (start, end, error) => {
        expect(countRange(start, end, true)).toEqual({ ok: false, error });
    });
});

describe('lunar', () => {
    it('gives the lunar date, zodiac, cycle year and weekday of a solar date', () => {
        expect(solarToLunar('2024-02-10')).toEqual({
            ok: true,
            lunarLine: '农历：2024年正月初一',
            zodiacLine: '生肖 / 干支：龙 / 甲辰',
            weekdayLine: '星期：星期六',
            copy: '公历 2024-02-10（星期六）\n农历 2024年正月初一\n甲辰龙年',
        });
        // a leap month carries "闰" once, then the note
        expect(solarToLunar('2023-03-22')).toMatchObject({ lunarLine: '农历：2023年闰二月初一（闰月）' });
        // before the lunar new year the lunar year is the previous one
        expect(solarToLunar('2025-01-20')).toMatchObject({ lunarLine: '农历：2024年腊月廿一', zodiacLine: '生肖 / 干支：龙 / 甲辰' });
    });

    it.each([
        ['2024-2-10', '请选择有效的公历日期'],
        ['2024-13-01', '请选择有效的公历日期'],
        ['1899-12-31', '日期需在 1900–2100 范围内'],
        ['2101-01-01', '日期需在 1900–2100 范围内'],
        ['2023-02-30', '公历日期无效'],
    ])('refuses the solar date %j with %j', (date, error) => {
        expect(solarToLunar(date)).toEqual({ ok: false, error });
    });

    it('turns lunar dates into solar ones, leap months as asked', () => {
        expect(lunarToSolar(2024, 1, 1, false)).toEqual({ ok: true, solar: '2024-02-10' });
        expect(lunarToSolar(2023, 2, 1, true)).toEqual({ ok: true, solar: '2023-03-22' });
        expect(lunarToSolar(2023, 2, 1, false)).toEqual({ ok: true, solar: '2023-02-20' });
    });

    it.each([
        [2024, 1, 30, false, '该农历日期不存在'],
        [2024, 3, 1, true, 'wrong lunar year 2024 month -3'],
        [2024, 1.5, 1, false, '请输入有效的农历年月日'],
        [1899, 1, 1, false, '年份需在 1900–2100 范围内'],
        [2024, 13, 1, false, '农历月日无效'],
        [2024, 1, 31, false, '农历月日无效'],
        [2024, 1, 0, false, '农历月日无效'],
    ])('refuses %d-%d-%d (leap %s) with %j', (year, month, day, leap, error) => {
        expect(lunarToSolar(year, month, day, leap)).toEqual({ ok: false, error });
    });
});

describe('timer', () => {
    const T = Date.UTC(2026, 0, 1);
    // Actions at the given milliseconds after T, from the start state.
    const run = (steps: [TimerAction['type'], number][], from: TimerState = initialTimer) =>
        steps.reduce((state, [type, at]) => timerReducer(state, { type, now: T + at }), from);

    it.each([
        ['not started', [], 5000, 60],
        ['started, 0.999 s later', [['toggle', 0]], 999, 60],
        ['started, 1 s later', [['toggle', 0]], 1000, 59],
        ['started, 59.5 s later', [['toggle', 0]], 59_500, 1],
        ['running long past zero', [['toggle', 0]], 3_600_000, 0],
        ['paused after 2.6 s, long ago', [['toggle', 0], ['toggle', 2600]], 999_999, 58],
        ['resumed: 2.6 s + 0.4 s', [['toggle', 0], ['toggle', 2600], ['toggle', 10_000]], 10_400, 57],
        ['reset while running', [['toggle', 0], ['reset', 5000]], 9000, 60],
        ['switched to count-up', [['toggle', 0], ['switch', 5000]], 9000, 0],
        ['counting up 61.2 s', [['switch', 0], ['toggle', 1000]], 62_200, 61],
        ['counting up, switched back', [['switch', 0], ['toggle', 0], ['switch', 3000]], 9000, 60],
    ] as [string, [TimerAction['type'], number][], number, number][])('%s shows %d s later… %d', (_, steps, at, seconds) => {
        expect(timerSeconds(run(steps), T + at)).toBe(seconds);
    });

    it('counts from the start time, not from ticks, however late the redraws come', () => {
        const started = run([['toggle', 0]]);
        // one redraw after 45 s of throttled timers shows 45 s gone at once
        expect(timerSeconds(started, T + 45_000)).toBe(15);
        expect(isRunning(started)).toBe(true);
        expect(isRunning(run([['toggle', 0], ['toggle', 1]]))).toBe(false);
    });

    it.each([
        ['stopped', [], 0, null],
        ['just started', [['toggle', 0]], 0, 1000],
        ['0.3 s into a second', [['toggle', 0]], 2300, 700],
        ['a countdown at zero', [['toggle', 0]], 60_000, null],
        ['counting up past an hour', [['switch', 0], ['toggle', 0]], 3_600_250, 750],
    ] as [string, [TimerAction['type'], number][], number, number | null][])('redraws %s after %s ms', (_, steps, at, wait) => {
        expect(untilNextChange(run(steps), T + at)).toBe(wait);
    });

    it.each([
        [60, '01:00'],
        [0, '00:00'],
        [59, '00:59'],
        [6000, '100:00'],
    ])('shows %d seconds as %s', (seconds, text) => {
        expect(formatTimer(seconds)).toBe(text);
    });
});

describe('date-timezone', () => {
    it.each([
        ['2026-09-29', '2026-09-29T00:00:00Z', '同一时刻'],
        ['2026-09-29', '2026-10-01T03:04:59Z', '相差 2 天 3 小时 4 分钟（终点在起点之后）'],
        ['2026-10-01T03:04:00Z', '2026-09-29', '相差 2 天 3 小时 4 分钟（终点在起点之前）'],
        ['2026-09-29', '明天', '请输入有效日期（如 2026-09-29）'],
    ])('from %s to %s: %s', (start, end, text) => {
        expect(describeMomentGap(start, end)).toBe(text);
    });

    it('shows the time of a zone with two-digit fields, or says the zone is unknown', () => {
        const shown = zoneClock(Date.UTC(2026, 0, 1, 16, 5, 9), 'Asia/Shanghai');
        expect(shown).toContain('2026/01/02');
        expect(shown).toContain('00:05:09');
        expect(shown).toContain('GMT+8');
        expect(zoneClock(0, 'Mars/Olympus')).toBe('无效时区');
    });
});
