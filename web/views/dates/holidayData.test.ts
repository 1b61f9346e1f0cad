// The built-in table checked day by day against the published arrangements, transcribed here
// a second time in the notices' own short form: "MM-DD" of the row's year or a full date,
// ranges inclusive, "*" for an entry that follows a later notice of its own.
import { describe, expect, it } from 'vitest';
import { schedulesByYear } from './holidayIndex';
import { classifyDay, holidaysOfYear, type DayInfo, type HolidayRun, type TransferDay } from './holidays';

// year | holidays | adjusted workdays | Guangxi days off | Guangxi adjusted workdays | document | published
const ROWS = [
    '2014 | 元旦 01-01–01-01, 春节 01-31–02-06, 清明节 04-05–04-07, 劳动节 05-01–05-03, 端午节 05-31–06-02, 中秋节 09-06–09-08, 国庆节 10-01–10-07 | 01-26 (春节), 02-08 (春节), 05-04 (劳动节), 09-28 (国庆节), 10-11 (国庆节) | 04-02, 04-03 | none | 国办发明电〔2013〕28号 | 2013-12-11',
    '2015 | 元旦 01-01–01-03, 春节 02-18–02-24, 清明节 04-04–04-06, 劳动节 05-01–05-03, 端午节 06-20–06-22, 抗战胜利纪念日 09-03–09-05 *, 中秋节 09-26–09-27, 国庆节 10-01–10-07 | 01-04 (元旦), 02-15 (春节), 02-28 (春节), 09-06 (抗战胜利纪念日) *, 10-10 (国庆节) | 04-20, 04-21 | none | 国办发明电〔2014〕28号 | 2014-12-16',
    '2016 | 元旦 01-01–01-03, 春节 02-07–02-13, 清明节 04-02–04-04, 劳动节 04-30–05-02, 端午节 06-09–06-11, 中秋节 09-15–09-17, 国庆节 10-01–10-07 | 02-06 (春节), 02-14 (春节), 06-12 (端午节), 09-18 (中秋节), 10-08 (国庆节), 10-09 (国庆节) | 04-08, 04-09, 04-10, 04-11 | none | 国办发明电〔2015〕18号 | 2015-12-11',
    '2017 | 元旦 2016-12-31–01-02, 春节 01-27–02-02, 清明节 04-02–04-04, 劳动节 04-29–05-01, 端午节 05-28–05-30, 国庆节、中秋节 10-01–10-08 | 01-22 (春节), 02-04 (春节), 04-01 (清明节), 05-27 (端午节), 09-30 (国庆节、中秋节) | 03-30, 03-31, 04-01 | 04-08 | 国办发明电〔2016〕17号 | 2016-12-02',
    '2018 | 元旦 2017-12-30–01-01, 春节 02-15–02-21, 清明节 04-05–04-07, 劳动节 04-29–05-01, 端午节 06-16–06-18, 中秋节 09-22–09-24, 国庆节 10-01–10-07 | 02-11 (春节), 02-24 (春节), 04-08 (清明节), 04-28 (劳动节), 09-29 (国庆节), 09-30 (国庆节) | 04-18, 04-19, 04-20 | 04-15 | 国办发明电〔2017〕12号 | 2017-11-30',
    '2019 | 元旦 2018-12-30–01-01, 春节 02-04–02-10, 清明节 04-05–04-07, 劳动节 05-01–05-04 *, 端午节 06-07–06-09, 中秋节 09-13–09-15, 国庆节 10-01–10-07 | 2018-12-29 (元旦), 02-02 (春节), 02-03 (春节), 04-28 (劳动节) *, 05-05 (劳动节) *, 09-29 (国庆节), 10-12 (国庆节) | 04-04, 04-08 | none | 国办发明电〔2018〕15号 | 2018-12-06',
    '2020 | 元旦 01-01–01-01, 春节 01-24–02-02 *, 清明节 04-04–04-06, 劳动节 05-01–05-05, 端午节 06-25–06-27, 国庆节、中秋节 10-01–10-08 | 01-19 (春节), 04-26 (劳动节), 05-09 (劳动节), 06-28 (端午节), 09-27 (国庆节、中秋节), 10-10 (国庆节、中秋节) | none | none | 国办发明电〔2019〕16号 | 2019-11-21',
    '2021 | 元旦 01-01–01-03, 春节 02-11–02-17, 清明节 04-03–04-05, 劳动节 05-01–05-05, 端午节 06-12–06-14, 中秋节 09-19–09-21, 国庆节 10-01–10-07 | 02-07 (春节), 02-20 (春节), 04-25 (劳动节), 05-08 (劳动节), 09-18 (中秋节), 09-26 (国庆节), 10-09 (国庆节) | 04-14, 04-15, 04-16 | 04-18 | 国办发明电〔2020〕27号 | 2020-11-25',
    '2022 | 元旦 01-01–01-03, 春节 01-31–02-06, 清明节 04-03–04-05, 劳动节 04-30–05-04, 端午节 06-03–06-05, 中秋节 09-10–09-12, 国庆节 10-01–10-07 | 01-29 (春节), 01-30 (春节), 04-02 (清明节), 04-24 (劳动节), 05-07 (劳动节), 10-08 (国庆节), 10-09 (国庆节) | 04-02, 04-06 | none | 国办发明电〔2021〕11号 | 2021-10-25',
    '2023 | 元旦 2022-12-31–01-02, 春节 01-21–01-27, 清明节 04-05–04-05, 劳动节 04-29–05-03, 端午节 06-22–06-24, 中秋节、国庆节 09-29–10-06 | 01-28 (春节), 01-29 (春节), 04-23 (劳动节), 05-06 (劳动节), 06-25 (端午节), 10-07 (中秋节、国庆节), 10-08 (中秋节、国庆节) | 04-21, 04-22, 04-23 | none | 国办发明电〔2022〕16号 | 2022-12-08',
    '2024 | 元旦 01-01–01-01, 春节 02-10–02-17, 清明节 04-04–04-06, 劳动节 05-01–05-05, 端午节 06-10–06-10, 中秋节 09-15–09-17, 国庆节 10-01–10-07 | 02-04 (春节), 02-18 (春节), 04-07 (清明节), 04-28 (劳动节), 05-11 (劳动节), 09-14 (中秋节), 09-29 (国庆节), 10-12 (国庆节) | 04-11, 04-12 | none | 国办发明电〔2023〕7号 | 2023-10-25',
    '2025 | 元旦 01-01–01-01, 春节 01-28–02-04, 清明节 04-04–04-06, 劳动节 05-01–05-05, 端午节 05-31–06-02, 国庆节、中秋节 10-01–10-08 | 01-26 (春节), 02-08 (春节), 04-27 (劳动节), 09-28 (国庆节、中秋节), 10-11 (国庆节、中秋节) | 03-31, 04-01 | none | 国办发明电〔2024〕12号 | 2024-11-12',
    '2026 | 元旦 01-01–01-03, 春节 02-15–02-23, 清明节 04-04–04-06, 劳动节 05-01–05-05, 端午节 06-19–06-21, 中秋节 09-25–09-27, 国庆节 10-01–10-07 | 01-04 (元旦), 02-14 (春节), 02-28 (春节), 05-09 (劳动节), 09-20 (国庆节), 10-10 (国庆节) | 04-17, 04-18, 04-19, 04-20 | none | 国办发明电〔2025〕7号 | 2025-11-04',
];

interface Row {
    year: number;
    holidays: { name: string; start: string; end: string; later: boolean }[];
    workdays: { date: string; related: string; later: boolean }[];
    guangxiDaysOff: string[];
    guangxiWorkdays: string[];
    documentNumber: string;
    publishedAt: string;
}

function readRow(text: string): Row {
    const [yearText, holidays, workdays, daysOff, guangxiWorkdays, documentNumber, publishedAt] = text
        .split('|')
        .map((cell) => cell.trim());
    const year = Number(yearText);
    const full = (date: string) => (date.length === 5 ? `${year}-${date}` : date);
    const list = (cell: string) => (cell === 'none' ? [] : cell.split(', '));
    return {
        year,
        holidays: list(holidays!).map((item) => {
            const [, name, start, end, star] = /^(\S+) (\S+)–(\S+?)( \*)?$/.exec(item)!;
            return { name: name!, start: full(start!), end: full(end!), later: star !== undefined };
        }),
        workdays: list(workdays!).map((item) => {
            const [, date, related, star] = /^(\S+) \((\S+)\)( \*)?$/.exec(item)!;
            return { date: full(date!), related: related!, later: star !== undefined };
        }),
        guangxiDaysOff: list(daysOff!).map(full),
        guangxiWorkdays: list(guangxiWorkdays!).map(full),
        documentNumber: documentNumber!,
        publishedAt: publishedAt!,
    };
}

const rows = ROWS.map(readRow);
const DAY_MS = 86_400_000;
const dayText = (t: number) => new Date(t).toISOString().slice(0, 10);

function* days(from: string, to: string): Generator<string> {
    for (let t = Date.parse(`${from}T00:00:00Z`); t <= Date.parse(`${to}T00:00:00Z`); t += DAY_MS) {
        yield dayText(t);
    }
}

interface Expected {
    type: DayInfo['type'];
    holidayName: string;
    scheduleYear: number;
    later: boolean;
}

const official = new Map<string, Expected>();
const guangxi = new Map<string, Expected>();
for (const row of rows) {
    for (const h of row.holidays) {
        for (const date of days(h.start, h.end)) {
            official.set(date, { type: 'holiday', holidayName: h.name, scheduleYear: row.year, later: h.later });
        }
    }
    for (const w of row.workdays) {
        official.set(w.date, { type: 'adjusted-workday', holidayName: w.related, scheduleYear: row.year, later: w.later });
    }
    for (const date of row.guangxiDaysOff) {
        guangxi.set(date, { type: 'holiday', holidayName: '广西三月三', scheduleYear: row.year, later: false });
    }
    for (const date of row.guangxiWorkdays) {
        guangxi.set(date, { type: 'adjusted-workday', holidayName: '广西三月三', scheduleYear: row.year, later: false });
    }
}

const noticeOf = (year: number) => schedulesByYear.get(year)?.source.url ?? null;

function expectedDay(date: string, entry: Expected | undefined, guangxiDay: boolean): DayInfo {
    const year = Number(date.slice(0, 4));
    const covered = year >= 2014 && year <= 2026;
    if (entry) {
        const isWorkday = entry.type === 'adjusted-workday';
        return {
            date,
            isWorkday,
            type: entry.type,
            holidayName: entry.holidayName,
            scheduleYear: entry.scheduleYear,
            scheduleStatus: 'official',
            sourceUrl: guangxiDay ? null : entry.later ? expect.stringMatching(/^https:\/\//) : noticeOf(entry.scheduleYear),
        };
    }
    const weekday = new Date(`${date}T00:00:00Z`).getUTCDay();
    const isWorkday = weekday >= 1 && weekday <= 5;
    return {
        date,
        isWorkday,
        type: isWorkday ? 'regular-workday' : 'weekend',
        holidayName: null,
        scheduleYear: covered ? year : null,
        scheduleStatus: covered ? 'official' : 'weekday-fallback',
        sourceUrl: covered ? noticeOf(year) : null,
    };
}

describe('the built-in holiday table', () => {
    it('has one schedule per year 2014–2026 with its notice', () => {
        expect(rows.map((row) => row.year)).toEqual([...schedulesByYear.keys()]);
        const urls = new Set<string>();
        for (const row of rows) {
            const { source } = schedulesByYear.get(row.year)!;
            expect(source).toEqual({
                title: `国务院办公厅关于${row.year}年部分节假日安排的通知`,
                documentNumber: row.documentNumber,
                publishedAt: row.publishedAt,
                url: expect.stringMatching(/^https:\/\/\S+$/),
            });
            expect(row.documentNumber.startsWith(`国办发明电〔${row.year - 1}〕`)).toBe(true);
            urls.add(source.url);
        }
        expect(urls.size).toBe(rows.length);
    });

    it('classifies every day from 2013-12-01 to 2027-01-31 as the notices say', () => {
        let checked = 0;
        for (const date of days('2013-12-01', '2027-01-31')) {
            const entry = official.get(date);
            const info = classifyDay(date);
            expect(info, date).toEqual(expectedDay(date, entry, false));
            if (entry?.later) expect(info.sourceUrl, date).not.toBe(noticeOf(entry.scheduleYear));
            // A moment of that local day answers the same.
            const [y, m, d] = date.split('-').map(Number);
            expect(classifyDay(new Date(y!, m! - 1, d!, 12)), date).toEqual(info);
            // With Guangxi on, only the days Guangxi lists change.
            const guangxiEntry = guangxi.get(date);
            expect(classifyDay(date, { enableGuangxiSanyuesan: true }), date).toEqual(
                guangxiEntry ? expectedDay(date, guangxiEntry, true) : info,
            );
            checked++;
        }
        expect(checked).toBe(4810);
    });

    it('lists each year’s periods cut at the turn of the year, and its transfer days', () => {
        for (let year = 2013; year <= 2027; year++) {
            const first = `${year}-01-01`;
            const last = `${year}-12-31`;
            const holidays: HolidayRun[] = rows
                .flatMap((row) => row.holidays)
                .filter((h) => h.start <= last && h.end >= first)
                .map((h) => ({
                    name: h.name,
                    start: h.start < first ? first : h.start,
                    end: h.end > last ? last : h.end,
                }))
                .sort((a, b) => a.start.localeCompare(b.start));
            const transfers: TransferDay[] = rows
                .flatMap((row) => row.workdays)
                .filter((w) => w.date.startsWith(`${year}-`))
                .map((w) => ({ date: w.date, relatedHoliday: w.related }))
                .sort((a, b) => a.date.localeCompare(b.date));
            expect(holidaysOfYear(year), String(year)).toEqual({ holidays, transfers });
        }
    });
});
